import type { VaultAccount } from '../../service';

export interface AccessStatus {
  readonly status: string;
  readonly action: string;
}

/**
 * What the access table says about one account and what its button offers.
 * The counts keep their plural form for one, as the table's layout expects.
 */
export function accessStatus(account: VaultAccount): AccessStatus {
  if (account.shared) {
    const status = account.canViewCredentials
      ? 'Tokens + credentials'
      : account.credentialsRequested
        ? 'Request pending'
        : 'Tokens only';
    return { status, action: 'View access' };
  }
  const requests = account.credentialRequests?.length ?? 0;
  if (requests > 0) return { status: `${requests} pending requests`, action: 'Review requests' };
  const members = account.members.length;
  return { status: members > 0 ? `${members} people` : 'Only you', action: 'Manage access' };
}
