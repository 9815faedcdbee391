import type { VaultAccount, VaultRequest } from '../../service';
import { LeaveAccount } from './LeaveAccount';
import { requestCredentials } from './sharing-requests';
import type { RunSharing } from './SharingPanel';

interface MemberSharingProps {
  readonly account: VaultAccount;
  readonly api: VaultRequest;
  readonly busy: boolean;
  readonly act: RunSharing;
  readonly openCredentials: () => void;
}

/**
 * A member's side: the level they hold, the way to the login details or to
 * ask for them, and the way out.
 */
export function MemberSharing({ account, api, busy, act, openCredentials }: MemberSharingProps) {
  const asked = account.credentialsRequested;
  return (
    <>
      <p class="member-level">
        <strong>{account.canViewCredentials ? 'Tokens + credentials' : 'Tokens only'}</strong>
      </p>
      {account.canViewCredentials ? (
        <button type="button" class="button secondary full" onClick={openCredentials}>
          View credentials
        </button>
      ) : (
        <>
          <p>Need the login details? Request credential access from the owner.</p>
          <button
            type="button"
            class="button primary full"
            disabled={busy || asked}
            onClick={() => act(() => requestCredentials(api, account))}
          >
            {asked ? 'Awaiting owner approval' : 'Request credentials'}
          </button>
        </>
      )}
      <LeaveAccount account={account} api={api} busy={busy} act={act} />
    </>
  );
}
