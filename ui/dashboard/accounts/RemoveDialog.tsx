import type { VaultAccount } from '../../service';
import { useController } from '../controller-context';
import { unavailableText } from './ManageDialog';

interface RemoveDialogProps {
  account: VaultAccount | undefined;
  dialogError: string;
}

/**
 * The confirmation before an account leaves the vault. Once the account is no
 * longer listed (removed here or elsewhere) there is nothing left to remove,
 * so the button goes with it.
 */
export function RemoveDialog({ account, dialogError }: RemoveDialogProps) {
  const { removeAccount } = useController();
  if (!account) return <p>{unavailableText}</p>;
  return (
    <div class="modal-body">
      <p>
        Remove {account.name} from Mossgate? All shared access will be revoked. This doesn’t turn
        off two-factor authentication on the platform.
      </p>
      {dialogError && <p class="error">{dialogError}</p>}
      <button
        type="button"
        class="button danger full"
        onClick={() => void removeAccount(account.id)}
      >
        Remove account
      </button>
    </div>
  );
}
