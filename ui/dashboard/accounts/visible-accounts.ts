import type { VaultAccount } from '../../service';
import type { AccountTab } from '../controller/dashboard-state';

/** Shared either way: the user's account has members, or someone shares theirs with the user. */
export function isShared(account: VaultAccount): boolean {
  return account.members.length > 0 || account.shared;
}

/**
 * The accounts the tabs and the search let through, in vault order. Name and
 * login are searched as one text joined by a space, so "github jane" finds
 * GitHub for jane@…; the search is not split into words.
 */
export function visibleAccounts(
  accounts: readonly VaultAccount[],
  tab: AccountTab,
  search: string,
): VaultAccount[] {
  const needle = search.toLowerCase();
  return accounts.filter(
    (account) =>
      `${account.name} ${account.login}`.toLowerCase().includes(needle) &&
      (tab === 'All accounts' || (tab === 'Shared' ? isShared(account) : tab === account.category)),
  );
}

/** "123456" reads "123 456". */
export function spacedCode(code: string): string {
  return `${code.slice(0, 3)} ${code.slice(3)}`;
}
