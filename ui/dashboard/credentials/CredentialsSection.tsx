import type { VaultAccount } from '../../service';
import type { PanelOperations } from '../panel-action';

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
export function CredentialsSection(_props: CredentialsSectionProps) {
  return <div class="credentials-page" />;
}
