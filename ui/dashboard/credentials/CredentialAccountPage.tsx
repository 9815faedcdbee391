import { ArrowLeft } from 'lucide-preact';
import type { VaultAccount } from '../../service';
import type { PanelOperations } from '../panel-action';
import { SharingPanel } from '../sharing/SharingPanel';
import { showsCredentialsPanel } from './credential-status';
import { CredentialsPanel } from './CredentialsPanel';

interface CredentialAccountPageProps extends PanelOperations {
  /** The selected account as last loaded; absent while loading or once it has gone. */
  readonly account: VaultAccount | undefined;
  readonly loading: boolean;
  readonly error: string;
  readonly onSelect: (id: string | null) => void;
  readonly openSharing: (id: string) => void;
}

/** One account's page: its login details, or for a member without them, the way to ask. */
export function CredentialAccountPage(props: CredentialAccountPageProps) {
  const { account, api, refresh, notify } = props;
  const operations = { api, refresh, notify };

  return (
    <div class="credentials-page">
      <button type="button" class="button secondary" onClick={() => props.onSelect(null)}>
        <ArrowLeft size={16} aria-hidden="true" />
        All credentials
      </button>
      {account ? (
        <>
          <div class="credential-page-heading">
            <div>
              <h2>{account.name}</h2>
              <p>{account.login}</p>
            </div>
            <span class="credential-access-label">{account.shared ? 'Read-only' : 'Owner'}</span>
          </div>
          <div class="credential-page-card">
            {showsCredentialsPanel(account) ? (
              <>
                {/* A panel belongs to one account: nothing typed for one may reach another. */}
                <CredentialsPanel key={account.id} account={account} {...operations} />
                <button
                  type="button"
                  class="button secondary full"
                  onClick={() => props.openSharing(account.id)}
                >
                  Manage shared access and requests
                </button>
              </>
            ) : (
              // Its buttons that lead back here only appear with access, which this member lacks.
              <SharingPanel
                account={account}
                {...operations}
                openCredentials={() => props.onSelect(account.id)}
              />
            )}
          </div>
        </>
      ) : (
        <div class="credential-page-card" role="status">
          {props.loading
            ? 'Loading account…'
            : props.error
              ? 'Unable to load this account. Use Retry above.'
              : 'This account is unavailable or you no longer have access.'}
        </div>
      )}
    </div>
  );
}
