import type { VaultAccount } from '../../service';

type StatusFields = Pick<
  VaultAccount,
  'shared' | 'canViewCredentials' | 'credentialsRequested' | 'hasCredentials'
>;

/** The line under an account in the credentials list: what its login details mean to this user. */
export function credentialStatus(account: StatusFields): string {
  if (account.shared) {
    if (account.canViewCredentials) return 'Shared with you · Read-only';
    if (account.credentialsRequested) return 'Awaiting owner approval';
    return 'Tokens only · Request credentials';
  }
  return account.hasCredentials ? 'Credentials saved' : 'Add credentials';
}

/** The list's search: name and login as one text, without regard to case. */
export function matchesCredentialSearch(
  account: Pick<VaultAccount, 'name' | 'login'>,
  search: string,
): boolean {
  return `${account.name} ${account.login}`.toLowerCase().includes(search.toLowerCase());
}

/** Owners always reach the form; members only once the owner let them see the details. */
export function showsCredentialsPanel(
  account: Pick<VaultAccount, 'shared' | 'canViewCredentials'>,
) {
  return !account.shared || account.canViewCredentials;
}
