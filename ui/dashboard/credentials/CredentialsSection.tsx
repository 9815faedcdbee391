import { useState } from 'preact/hooks';
import type { VaultAccount } from '../../service';
import type { PanelOperations } from '../panel-action';
import { CredentialAccountPage } from './CredentialAccountPage';
import { CredentialList } from './CredentialList';

export interface CredentialsSectionProps extends PanelOperations {
  readonly accounts: readonly VaultAccount[];
  readonly accountId: string | null;
  readonly onSelect: (id: string | null) => void;
  readonly loading: boolean;
  readonly error: string;
  readonly openSharing: (id: string) => void;
  readonly goToAccounts: () => void;
}

/** The "Manage credentials" section: every account's login details, one page per account. */
export function CredentialsSection(props: CredentialsSectionProps) {
  // Kept here rather than in the controller: the search outlives a visit to an
  // account page but not the section, which unmounts when another is chosen.
  const [search, setSearch] = useState('');
  const { accounts, accountId, loading, error, api, refresh, notify } = props;

  if (accountId === null) {
    return (
      <CredentialList
        accounts={accounts}
        loading={loading}
        error={error}
        search={search}
        onSearch={setSearch}
        onSelect={props.onSelect}
        goToAccounts={props.goToAccounts}
      />
    );
  }
  return (
    <CredentialAccountPage
      account={accounts.find((account) => account.id === accountId)}
      loading={loading}
      error={error}
      onSelect={props.onSelect}
      openSharing={props.openSharing}
      api={api}
      refresh={refresh}
      notify={notify}
    />
  );
}
