import type { BackupAccount } from '../import/mossgate-backup';

/**
 * The account as a standard otpauth link (the Key Uri Format): the issuer in
 * the label and in its own parameter, as most authenticators read either, and
 * the code settings spelt out although they are the defaults.
 */
export function otpauthLink(account: Pick<BackupAccount, 'name' | 'login' | 'secret'>): string {
  const issuer = encodeURIComponent(account.name);
  const label = `${issuer}:${encodeURIComponent(account.login)}`;
  return `otpauth://totp/${label}?secret=${account.secret}&issuer=${issuer}&algorithm=SHA1&digits=6&period=30`;
}

/** One link a line: the plain list that Mossgate and many others read back. */
export function otpauthList(accounts: readonly BackupAccount[]): string {
  return accounts.map((account) => `${otpauthLink(account)}\n`).join('');
}
