import { type BackupAccount, otpauthList, writeEncryptedBackup } from '../../enrolment';

export type ExportFormat = 'backup' | 'plain' | 'qr';

export const minBackupPasswordLength = 10;

export const exportMessages = {
  shortPassword: `Use a backup password of at least ${minBackupPasswordLength} characters.`,
  passwordsDiffer: 'The two backup passwords are not the same.',
  notSaved: 'Nothing was saved.',
} as const;

/** A file to save: its suggested name and its text. */
export interface ExportFile {
  readonly name: string;
  readonly text: string;
}

/** The backup password as typed twice, or the reason it cannot seal a backup. */
export function checkBackupPassword(password: string, repeated: string): string {
  if ([...password].length < minBackupPasswordLength) throw new Error(exportMessages.shortPassword);
  if (password !== repeated) throw new Error(exportMessages.passwordsDiffer);
  return password;
}

/** The file of a format that is saved, named after the day it was made. */
export async function exportFile(
  format: Exclude<ExportFormat, 'qr'>,
  accounts: readonly BackupAccount[],
  backupPassword: string,
  today: Date,
): Promise<ExportFile> {
  const day = today.toISOString().slice(0, 10);
  return format === 'backup'
    ? {
        name: `mossgate-backup-${day}.json`,
        text: await writeEncryptedBackup(accounts, backupPassword),
      }
    : { name: `mossgate-accounts-${day}.txt`, text: otpauthList(accounts) };
}
