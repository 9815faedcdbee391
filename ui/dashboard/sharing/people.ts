import type { VaultAccount } from '../../service';

/** How an address reads as a name: the part before "@", with dots and underscores as spaces. */
export function displayName(email: string): string {
  const at = email.indexOf('@');
  return (at < 0 ? email : email.slice(0, at)).replace(/[._]/g, ' ');
}

/** The avatar's letters: the address's first two characters, upper-cased. */
export function initials(email: string): string {
  return Array.from(email).slice(0, 2).join('').toUpperCase();
}

/** On how many of the listed accounts this person is a member. */
export function accountCount(accounts: readonly VaultAccount[], email: string): number {
  return accounts.filter((account) => account.members.includes(email)).length;
}
