import { Lock, ShieldCheck } from 'lucide-preact';

/** The left column of the sign-in page; its heading depends on the route only. */
export function SignInStory({ register }: { register: boolean }) {
  return (
    <section class="site-auth-story">
      <p class="site-eyebrow">YOUR DIGITAL KEYS, IN ONE PLACE</p>
      {register ? (
        <h1>
          A fresh start.
          <br />
          <em>A safer space.</em>
        </h1>
      ) : (
        <h1>
          Welcome back.
          <br />
          <em>Make yourself</em>
          <br /> at home.
        </h1>
      )}
      <p>
        Secure codes. Shared access.
        <br />
        One less thing to worry about.
      </p>
      <div class="site-auth-symbol" aria-hidden="true">
        <ShieldCheck size={82} strokeWidth={1} />
      </div>
      <p class="site-caption">
        <Lock size={13} aria-hidden="true" /> Thoughtfully protected. Intentionally shared.
      </p>
    </section>
  );
}
