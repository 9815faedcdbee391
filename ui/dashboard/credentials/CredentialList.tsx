import { ArrowUpRight, Lock } from 'lucide-preact';
import type { VaultAccount } from '../../service';
import { SearchBox } from '../layout/SearchBox';
import { credentialStatus, matchesCredentialSearch } from './credential-status';

interface CredentialListProps {
  readonly accounts: readonly VaultAccount[];
  readonly loading: boolean;
  readonly error: string;
  readonly search: string;
  readonly onSearch: (search: string) => void;
  readonly onSelect: (id: string) => void;
  readonly goToAccounts: () => void;
}

/** Every account with the state of its login details, searchable by name and login. */
export function CredentialList(props: CredentialListProps) {
  const { accounts, loading, error, search } = props;
  const matching = accounts.filter((account) => matchesCredentialSearch(account, search));

  return (
    <div class="credentials-page">
      <p class="credential-page-intro">
        Choose an account to manage its encrypted login details. Shared credentials are read-only;
        request access from the owner when you need it.
      </p>
      <SearchBox
        label="Search credentials"
        class="credential-search"
        value={search}
        onSearch={props.onSearch}
      />
      {loading && accounts.length === 0 && (
        <p class="credential-list-note" role="status">
          Loading accounts…
        </p>
      )}
      {matching.length > 0 && (
        <div class="credential-account-grid">
          {matching.map((account) => (
            <button
              key={account.id}
              type="button"
              class="credential-account-card"
              onClick={() => props.onSelect(account.id)}
            >
              <span class="credential-card-icon">
                <Lock size={18} aria-hidden="true" />
              </span>
              <span class="credential-card-text">
                <h2>{account.name}</h2>
                <span class="credential-card-login">{account.login}</span>
                <span class="credential-card-status">{credentialStatus(account)}</span>
              </span>
              <ArrowUpRight class="credential-card-arrow" size={16} aria-hidden="true" />
            </button>
          ))}
        </div>
      )}
      {!loading && !error && accounts.length === 0 && (
        <div class="credential-page-card">
          <p>Add an authenticator account before saving credentials.</p>
          <button type="button" class="button secondary" onClick={props.goToAccounts}>
            Go to accounts
          </button>
        </div>
      )}
      {accounts.length > 0 && matching.length === 0 && (
        <p class="empty-note">No credentials match your search.</p>
      )}
    </div>
  );
}
