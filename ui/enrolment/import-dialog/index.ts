export { ImportDialog, type ImportDialogProps } from './ImportDialog';
export type { KnownAccount } from './import-rows';
export type { ImportDraft, SendImportPart } from './import-sending';
