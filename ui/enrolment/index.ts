export {
  maxLoginLength,
  maxNameLength,
  type AuthenticatorCategory,
  type AuthenticatorDraft,
} from './authenticator-draft';
export { normalizeSetupKey, setupKeyMessages } from './setup-key';
export { otpauthMessages, parseOtpauthUri } from './otpauth';
export { manualEntryMessages, validateManualEntry, type ManualEntryValues } from './manual-entry';
export { AddAuthenticatorDialog, type AddAuthenticatorDialogProps } from './AddAuthenticatorDialog';
export {
  importMessages,
  readImportFile,
  readMigrationUri,
  writeEncryptedBackup,
  type BackupAccount,
  type ImportBatch,
  type ImportCredentials,
  type ImportEntry,
  type ImportStatus,
} from './import';
export {
  ImportDialog,
  type ImportDialogProps,
  type ImportDraft,
  type KnownAccount,
  type SendImportPart,
} from './import-dialog';
export { otpauthLink, otpauthList } from './export';
