export type ExportFormat = 'backup' | 'plain' | 'qr';

export const minBackupPasswordLength = 10;

export const exportMessages = {
  shortPassword: `Use a backup password of at least ${minBackupPasswordLength} characters.`,
  passwordsDiffer: 'The two backup passwords are not the same.',
  notSaved: 'Nothing was saved.',
} as const;

/** The backup password as typed twice, or the reason it cannot seal a backup. */
export function checkBackupPassword(password: string, repeated: string): string {
  if ([...password].length < minBackupPasswordLength) throw new Error(exportMessages.shortPassword);
  if (password !== repeated) throw new Error(exportMessages.passwordsDiffer);
  return password;
}
