import { useState } from 'preact/hooks';
import type { VaultAccount, VaultRequest } from '../../service';
import { leaveAccount } from './sharing-requests';
import type { RunSharing } from './SharingPanel';

interface LeaveAccountProps {
  readonly account: VaultAccount;
  readonly api: VaultRequest;
  readonly busy: boolean;
  readonly act: RunSharing;
}

/** A member's way to give up their access to someone else's account, behind one confirmation. */
export function LeaveAccount({ account, api, busy, act }: LeaveAccountProps) {
  const [confirming, setConfirming] = useState(false);
  return (
    <div class="credential-sharing">
      <h3>Leave this account</h3>
      {confirming ? (
        <>
          <p>
            Stop seeing the codes of {account.name}? Only the owner can share it with you again.
          </p>
          <div class="credential-confirm-actions">
            <button
              type="button"
              class="button danger"
              disabled={busy}
              onClick={() => act(() => leaveAccount(api, account))}
            >
              Leave account
            </button>
            <button
              type="button"
              class="button secondary"
              disabled={busy}
              onClick={() => setConfirming(false)}
            >
              Cancel
            </button>
          </div>
        </>
      ) : (
        <button
          type="button"
          class="button danger full"
          disabled={busy}
          onClick={() => setConfirming(true)}
        >
          Leave this account
        </button>
      )}
    </div>
  );
}
