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
export type { BackupAccount, ImportBatch, ImportEntry } from './import';
export { otpauthLink } from './export';
export { loadFileFormats } from './load-file-formats';
export {
  ImportDialog,
  type ImportDialogProps,
  type ImportDraft,
  type KnownAccount,
  type SendImportPart,
} from './import-dialog';
