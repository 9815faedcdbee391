import type { VaultAccount, VaultRequest } from '../../service';
import { type AccessLevel, memberLevel } from './access-levels';

// Each request answers with the notice to show once the vault service has accepted it.

export const ownAddressMessage = 'Enter another person’s email address.';

const accountPath = (account: VaultAccount, rest: string) =>
  `/accounts/${encodeURIComponent(account.id)}/${rest}`;

const post = (api: VaultRequest, path: string, body?: unknown) =>
  api(path, { method: 'POST', body: body === undefined ? undefined : JSON.stringify(body) });

/**
 * Gives a person access, or changes the level they have, until `expiresAt`
 * (ms since the Unix epoch) or, without it, until revoked: every grant sets
 * the end anew. The owner's own address is refused here so nothing is sent;
 * without an owner on the record the vault service decides.
 */
export async function grantAccess(
  api: VaultRequest,
  account: VaultAccount,
  typed: string,
  access: AccessLevel,
  expiresAt?: number,
): Promise<string> {
  const email = typed.trim().toLowerCase();
  if (account.owner !== undefined && account.owner.toLowerCase() === email) {
    throw new Error(ownAddressMessage);
  }
  await post(api, accountPath(account, 'grants'), { email, access, expiresAt });
  return access === 'both'
    ? 'Tokens and credentials shared — read-only'
    : 'Tokens-only access saved';
}

/** Gives a member's access a new end, or none, at the level they have. */
export async function changeAccessEnd(
  api: VaultRequest,
  account: VaultAccount,
  email: string,
  expiresAt: number | undefined,
): Promise<string> {
  await post(api, accountPath(account, 'grants'), {
    email,
    access: memberLevel(account, email),
    expiresAt,
  });
  return expiresAt === undefined ? 'Access now lasts until revoked' : 'Access end saved';
}

/** A member gives up their own access to someone else's account. */
export async function leaveAccount(api: VaultRequest, account: VaultAccount): Promise<string> {
  await api(accountPath(account, 'membership'), { method: 'DELETE' });
  return 'You left the account';
}

export async function revokeAccess(
  api: VaultRequest,
  account: VaultAccount,
  email: string,
): Promise<string> {
  await api(accountPath(account, 'grants'), { method: 'DELETE', body: JSON.stringify({ email }) });
  return 'All access revoked';
}

export async function requestCredentials(
  api: VaultRequest,
  account: VaultAccount,
): Promise<string> {
  await post(api, accountPath(account, 'credential-requests'));
  return 'Credential request sent to the owner';
}

export async function decideRequest(
  api: VaultRequest,
  account: VaultAccount,
  email: string,
  approve: boolean,
): Promise<string> {
  await post(api, accountPath(account, 'credential-requests/decision'), { email, approve });
  return approve ? 'Request approved' : 'Request declined';
}
