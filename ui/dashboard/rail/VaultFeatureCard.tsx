import { ArrowUpRight, ShieldCheck } from 'lucide-preact';

/** The rail's word on privacy, and the way to how the vault keeps it. */
export function VaultFeatureCard({ openSecurity }: { openSecurity: () => void }) {
  return (
    <section class="vault-feature" aria-labelledby="vault-feature-title">
      <div class="vault-feature-top">
        <span class="vault-feature-dot" />
        Your private vault
        <ShieldCheck size={16} aria-hidden="true" />
      </div>
      <div class="vault-feature-art" aria-hidden="true">
        <ShieldCheck size={84} strokeWidth={1} />
        <span class="diamond" />
        <span class="diamond" />
      </div>
      <h2 id="vault-feature-title">
        A little peace
        <br />
        of mind.
      </h2>
      <p>
        Your keys stay private.
        <br />
        Your people stay connected.
      </p>
      <button type="button" onClick={openSecurity}>
        Built around your trust
        <ArrowUpRight size={15} aria-hidden="true" />
      </button>
    </section>
  );
}
