import type { CaptureState } from '../qr-capture';
import type { ImportRow } from './import-rows';

export type ImportStep = 'choose' | 'preview' | 'sending' | 'summary';

/** Which codes of a batch of transfer QR codes have been read. */
export interface TransferProgress {
  readonly id: number;
  readonly size: number;
  readonly read: readonly number[];
}

/** A file that needs its password before it can be read. */
export interface LockedFile {
  readonly fileName: string;
  readonly bytes: Uint8Array;
}

export interface SkippedGroup {
  readonly reason: string;
  readonly count: number;
}

/** What an import did, for the last step. */
export interface ImportSummary {
  readonly added: number;
  readonly skipped: readonly SkippedGroup[];
  /** Checked accounts that were not sent because the import stopped early. */
  readonly notSent: number;
  readonly cancelled: boolean;
  readonly failure?: string;
}

/** One open import dialog. */
export interface ImportDialogState extends CaptureState {
  readonly step: ImportStep;
  readonly source: string;
  readonly rows: readonly ImportRow[];
  readonly transfer: TransferProgress | null;
  readonly locked: LockedFile | null;
  readonly progress: { readonly added: number; readonly total: number };
  readonly summary: ImportSummary | null;
  /** Cancel was pressed; the part on its way still finishes. */
  readonly cancelling: boolean;
}

export const initialImportState: ImportDialogState = {
  step: 'choose',
  source: '',
  rows: [],
  transfer: null,
  locked: null,
  progress: { added: 0, total: 0 },
  summary: null,
  cancelling: false,
  camera: 'idle',
  busy: false,
  error: '',
};

/** The codes of a batch still to be read, numbered from 1 as the exporting phone shows them. */
export function missingCodes(transfer: TransferProgress): number[] {
  return Array.from({ length: transfer.size }, (_, index) => index)
    .filter((index) => !transfer.read.includes(index))
    .map((index) => index + 1);
}
