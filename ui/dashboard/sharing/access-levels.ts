import type { VaultAccount } from '../../service';

export type AccessLevel = 'tokens' | 'both';

export const accessLevels: readonly { readonly value: AccessLevel; readonly label: string }[] = [
  { value: 'tokens', label: 'Tokens only' },
  { value: 'both', label: 'Tokens + credentials' },
];

/** A member's level as the owner's record reports it. */
export function memberLevel(account: VaultAccount, email: string): AccessLevel {
  return account.credentialMembers?.includes(email) ? 'both' : 'tokens';
}
