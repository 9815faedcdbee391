import { type BackupAccount, writeEncryptedBackup } from '../import/mossgate-backup';
import { otpauthList } from './otpauth-link';

/** A file to save: its suggested name and its text. */
export interface ExportFile {
  readonly name: string;
  readonly text: string;
}

/** The file of a format that is saved, named after the day it was made. */
export async function exportFile(
  format: 'backup' | 'plain',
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
