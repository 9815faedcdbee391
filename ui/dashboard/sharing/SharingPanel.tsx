import type { VaultAccount } from '../../service';
import type { PanelOperations } from '../panel-action';

export interface SharingPanelProps extends PanelOperations {
  readonly account: VaultAccount;
  /** Goes to the credentials page of this account. */
  readonly openCredentials: () => void;
}

/** Who may see one account, and the requests for its login details. */
export function SharingPanel({ account }: SharingPanelProps) {
  return (
    <div class="credentials-panel">
      <p>Owner: {account.owner ?? 'You'}</p>
    </div>
  );
}
