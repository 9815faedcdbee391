import type { VaultAccount } from '../../service';
import { type PanelOperations, usePanelAction } from '../panel-action';
import { MemberSharing } from './MemberSharing';
import { OwnerSharing } from './OwnerSharing';

export interface SharingPanelProps extends PanelOperations {
  readonly account: VaultAccount;
  /** Goes to the credentials page of this account. */
  readonly openCredentials: () => void;
}

/** Runs one sharing request; its answer is the notice to show. */
export type RunSharing = (request: () => Promise<string>) => void;

/**
 * Who may see one account and its login details: the owner grants, changes,
 * revokes and answers requests; a member sees their level and may ask. The
 * notice comes as soon as the vault service accepts, before the reload that
 * shows the change.
 */
export function SharingPanel({
  account,
  api,
  refresh,
  notify,
  openCredentials,
}: SharingPanelProps) {
  const { busy, error, run } = usePanelAction();
  const act: RunSharing = (request) =>
    void run(async () => {
      notify(await request());
      await refresh();
    });
  const shared = { account, api, busy, act, openCredentials };
  return (
    <div class="credentials-panel">
      <p class="sharing-owner">
        Owner: <strong>{account.owner ?? 'You'}</strong>
      </p>
      <p class="sharing-note">
        Shared access is read-only. Only the owner can add, edit, remove, or share this account’s
        content.
      </p>
      {error && (
        <p class="error" role="alert">
          {error}
        </p>
      )}
      {account.shared ? <MemberSharing {...shared} /> : <OwnerSharing {...shared} />}
    </div>
  );
}
