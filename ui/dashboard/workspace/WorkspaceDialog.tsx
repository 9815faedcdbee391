import { LogOut, Mail } from 'lucide-preact';
import { useController } from '../controller-context';

/** Who is signed in, and the two ways out: another account, or signing out. */
export function WorkspaceDialog({ email }: { email: string }) {
  const { switchAccount, signOut } = useController();
  return (
    <div class="modal-body">
      <p>Signed in as {email}</p>
      <p class="form-note">
        Your session stays active in this browser tab until you sign out or close it.
      </p>
      <button type="button" class="button primary full" onClick={() => void switchAccount()}>
        <Mail size={16} aria-hidden="true" />
        Switch account
      </button>
      <button type="button" class="button secondary full" onClick={() => void signOut()}>
        <LogOut size={16} aria-hidden="true" />
        Sign out
      </button>
    </div>
  );
}
