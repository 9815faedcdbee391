export type { ImportBatch, ImportCredentials, ImportEntry, ImportStatus } from './import-entry';
export { importMessages } from './import-messages';
export { readMigrationUri } from './migration-uri';
export { isTransferUri } from './transfer-uri';
export { writeEncryptedBackup, type BackupAccount } from './mossgate-backup';
export { readImportFile } from './read-import-file';
