import { useState } from 'preact/hooks';
import { type Session, callVaultService } from '../service';
import { BrandLockup } from '../style';

export interface DashboardProps {
  initialSession: Session;
  onExit: () => void;
}

/**
 * The signed-in workspace. For now it greets the user and offers the way out;
 * the accounts and their codes come next.
 */
export function Dashboard({ initialSession, onExit }: DashboardProps) {
  const [busy, setBusy] = useState(false);
  const signOut = async () => {
    setBusy(true);
    // Leaving never fails for the user: the request layer signs out locally whatever the service says.
    await callVaultService('/auth/logout', { method: 'POST' }, initialSession).catch(
      () => undefined,
    );
    onExit();
  };
  return (
    <main class="app-shell">
      <header class="dashboard-topbar">
        <BrandLockup />
        <p class="dashboard-greeting">Signed in as {initialSession.email}</p>
        <button
          type="button"
          class="button secondary"
          onClick={() => void signOut()}
          disabled={busy}
        >
          {busy ? 'Please wait…' : 'Sign out'}
        </button>
      </header>
    </main>
  );
}
