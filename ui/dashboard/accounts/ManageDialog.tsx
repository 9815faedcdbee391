import { KeyRound, Trash, Users } from 'lucide-preact';
import type { VaultAccount } from '../../service';
import { useController } from '../controller-context';

export const unavailableText = 'This account is no longer available.';

/** What one account offers: its login details page, its sharing, and for owners its removal. */
export function ManageDialog({ account }: { account: VaultAccount | undefined }) {
  const { openCredentialsPage, openDialog } = useController();
  if (!account) return <p>{unavailableText}</p>;
  const own = !account.shared;
  return (
    <div class="modal-body">
      <p class="modal-login">{account.login}</p>
      {(own || account.canViewCredentials) && (
        <button
          type="button"
          class="button secondary full"
          onClick={() => openCredentialsPage(account.id)}
        >
          <KeyRound size={16} aria-hidden="true" />
          {account.hasCredentials ? 'View credentials' : 'Add credentials'}
        </button>
      )}
      <button
        type="button"
        class="button secondary full"
        onClick={() => openDialog({ type: 'share', id: account.id })}
      >
        <Users size={16} aria-hidden="true" />
        {account.shared ? 'View access / request credentials' : 'Manage shared access'}
      </button>
      {own && (
        <>
          <p class="form-note">
            Removing this account also revokes shared access. Keep a recovery method with the
            original platform.
          </p>
          <button
            type="button"
            class="button danger full"
            onClick={() => openDialog({ type: 'delete', id: account.id })}
          >
            <Trash size={16} aria-hidden="true" />
            Remove account
          </button>
        </>
      )}
    </div>
  );
}
