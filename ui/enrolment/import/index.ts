export type { ImportBatch, ImportCredentials, ImportEntry, ImportStatus } from './import-entry';
export { importMessages } from './import-messages';
export { isTransferUri, readMigrationUri } from './migration-uri';
export { writeEncryptedBackup, type BackupAccount } from './mossgate-backup';
export { readImportFile } from './read-import-file';
