import { Trash } from 'lucide-preact';
import { useId, useState } from 'preact/hooks';
import { useController } from '../controller-context';

interface DeleteAccountDialogProps {
  readonly email: string;
  readonly busy: boolean;
  readonly dialogError: string;
}

/** The last step before the whole account goes: the password again, when there is one. */
export function DeleteAccountDialog({ email, busy, dialogError }: DeleteAccountDialogProps) {
  const { deleteAccount, closeDialog, hasPasswordProvider } = useController();
  // Asked once: the identity's providers do not change while the dialog is open.
  const [asksPassword] = useState(hasPasswordProvider);
  const id = useId();

  const submit = (event: Event) => {
    event.preventDefault();
    const password = new FormData(event.currentTarget as HTMLFormElement).get('password');
    void deleteAccount(typeof password === 'string' ? password : undefined);
  };

  return (
    <div class="modal-body">
      <p>
        Deleting <strong>{email}</strong> permanently removes every authenticator you added, revokes
        access you granted or received, and deletes your Mossgate sign-in. This cannot be undone. It
        does not turn off two-factor authentication on the platforms themselves, so keep their
        recovery codes.
      </p>
      <form class="delete-account-form" onSubmit={submit}>
        {asksPassword && (
          <>
            <label for={`${id}-password`}>Confirm your password</label>
            <input
              id={`${id}-password`}
              name="password"
              type="password"
              autocomplete="current-password"
              required
            />
          </>
        )}
        {dialogError && (
          <p class="error" role="alert">
            {dialogError}
          </p>
        )}
        <button type="submit" class="button danger full" disabled={busy}>
          <Trash size={16} aria-hidden="true" />
          {busy ? 'Deleting…' : 'Delete my account'}
        </button>
        <button type="button" class="text-button" disabled={busy} onClick={closeDialog}>
          Keep my account
        </button>
      </form>
    </div>
  );
}
