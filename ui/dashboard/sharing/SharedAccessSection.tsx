import { ArrowUpRight, ShieldCheck } from 'lucide-preact';
import type { VaultAccount } from '../../service';
import { PlatformBadge } from '../accounts/PlatformBadge';
import { pendingRequestCount, sharedPeople } from '../controller/dashboard-state';
import { accessStatus } from './access-status';

interface SharedAccessSectionProps {
  readonly accounts: readonly VaultAccount[];
  readonly openSharing: (id: string) => void;
}

/** Every account with who can see it; the tab and search of the overview do not apply here. */
export function SharedAccessSection({ accounts, openSharing }: SharedAccessSectionProps) {
  const pending = pendingRequestCount(accounts);
  return (
    <div class="shared-access">
      <div class="info-banner">
        <ShieldCheck size={22} aria-hidden="true" />
        <p>
          <strong>You decide who gets access.</strong> Share tokens only or tokens and credentials.
          Recipients have read-only access and can request credentials for you to approve.
        </p>
      </div>
      {pending > 0 && (
        <p class="pending-requests">
          <strong>
            {pending} pending credential {pending === 1 ? 'request' : 'requests'}
          </strong>
          {' · Review an account below to approve or decline.'}
        </p>
      )}
      <section class="table-card" aria-labelledby="account-access-title">
        <div class="table-title">
          <h2 id="account-access-title">Account access</h2>
          <span>{sharedPeople(accounts).length} people with access</span>
        </div>
        {accounts.map((account) => {
          const { status, action } = accessStatus(account);
          return (
            <div key={account.id} class="access-row">
              <PlatformBadge name={account.name} />
              <span class="access-account">
                <strong>{account.name}</strong>
                <small>{account.login}</small>
              </span>
              <span class="access-count">{status}</span>
              <button
                type="button"
                class="button secondary"
                onClick={() => openSharing(account.id)}
              >
                {action}
                <ArrowUpRight size={15} aria-hidden="true" />
              </button>
            </div>
          );
        })}
      </section>
    </div>
  );
}
