import type { AuthenticatorCategory } from '../authenticator-draft';
import type { CaptureDevices } from '../capture-devices';
import { messageOf } from '../error-message';
import type { ImportBatch } from '../import/import-entry';
import { importMessages } from '../import/import-messages';
import { loadFileFormats } from '../load-file-formats';
import { createQrCapture } from '../qr-capture';
import { type ImportDialogState, initialImportState } from './import-dialog-state';
import { type KnownAccount, appendRows, correctRow, rowsToSend } from './import-rows';
import { type SendImportPart, draftOf, sendParts, splitIntoParts } from './import-sending';
import { summarise } from './import-summary';

export interface ImportDialogDependencies {
  /** The accounts the vault shows now, to mark the ones that are there already. */
  readonly known: () => readonly KnownAccount[];
  readonly send: SendImportPart;
  /** Called once an import has ended, whatever it added, so the vault reloads. */
  readonly onImported: () => void;
  readonly devices: CaptureDevices;
  readonly get: () => ImportDialogState;
  readonly update: (patch: Partial<ImportDialogState>) => void;
  readonly preview: () => HTMLVideoElement | null;
  readonly newKey?: () => string;
  readonly wait?: (ms: number) => Promise<void>;
}

export type ImportDialogModel = ReturnType<typeof createImportDialog>;

const fallbackMessage = 'Unable to complete this request.';

/** The import dialog's operations: reading a file or transfer codes, the preview, and sending. */
export function createImportDialog(deps: ImportDialogDependencies) {
  const { get, update } = deps;
  let open = true;
  let cancelled = false;
  const capture = createQrCapture(deps.devices, update, deps.preview, takeTransferCode);

  function showBatch(batch: ImportBatch) {
    update({
      step: 'preview',
      source: batch.source,
      rows: appendRows([], batch.entries, deps.known()),
      transfer: null,
      locked: null,
      error: '',
    });
  }

  /**
   * One transfer code. The codes of a batch come one after another in any
   * order; a code read again is ignored, and a code of another batch starts
   * over. The camera looks on until the batch is complete.
   */
  async function takeTransferCode(text: string): Promise<'done' | 'scan-on'> {
    const batch = (await loadFileFormats()).readMigrationUri(text);
    if (!open) return 'done';
    const part = batch.batch;
    if (!part || part.size <= 1) {
      showBatch(batch);
      return 'done';
    }
    const current = get().transfer;
    const sameBatch = current !== null && current.id === part.id;
    if (sameBatch && current.read.includes(part.index)) return 'scan-on';
    const read = [...(sameBatch ? current.read : []), part.index];
    const rows = appendRows(sameBatch ? get().rows : [], batch.entries, deps.known());
    const transfer = { id: part.id, size: part.size, read };
    const complete = read.length === part.size;
    update({
      source: batch.source,
      rows,
      transfer,
      locked: null,
      error: '',
      ...(complete ? { step: 'preview' as const } : {}),
    });
    return complete ? 'done' : 'scan-on';
  }

  async function readFile(file: File | undefined): Promise<void> {
    if (!file || get().busy) return;
    capture.stopCamera();
    update({ busy: true, error: '', locked: null });
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      try {
        const { readImportFile } = await loadFileFormats();
        const batch = await readImportFile(file.name, bytes);
        if (open) showBatch(batch);
      } catch (error) {
        if (!open) return;
        if (messageOf(error, '') !== importMessages.passwordNeeded) throw error;
        update({ locked: { fileName: file.name, bytes } });
      }
    } catch (error) {
      if (open) update({ error: messageOf(error, importMessages.notExport) });
    } finally {
      if (open) update({ busy: false });
    }
  }

  async function unlock(password: string): Promise<void> {
    const locked = get().locked;
    if (!locked || get().busy) return;
    update({ busy: true, error: '' });
    try {
      const { readImportFile } = await loadFileFormats();
      const batch = await readImportFile(locked.fileName, locked.bytes, password);
      if (open) showBatch(batch);
    } catch (error) {
      if (open) update({ error: messageOf(error, importMessages.wrongPassword) });
    } finally {
      if (open) update({ busy: false });
    }
  }

  function editRows(edit: (row: ImportDialogState['rows'][number]) => object | null) {
    update({
      rows: get().rows.map((row) => {
        const patch = edit(row);
        return patch ? { ...row, ...patch } : row;
      }),
    });
  }

  async function start(): Promise<void> {
    if (get().step !== 'preview') return;
    const { rows, source } = get();
    const drafts = rowsToSend(rows).map(draftOf);
    if (drafts.length === 0) return;
    cancelled = false;
    update({
      step: 'sending',
      progress: { added: 0, total: drafts.length },
      cancelling: false,
      error: '',
    });
    const result = await sendParts(splitIntoParts(drafts), {
      send: (part, key) => deps.send(part, source, key),
      newKey: deps.newKey ?? (() => crypto.randomUUID()),
      wait: deps.wait ?? ((ms) => new Promise((resolve) => setTimeout(resolve, ms))),
      cancelled: () => cancelled || !open,
      onAdded: (added) => {
        if (open) update({ progress: { added, total: drafts.length } });
      },
    }).catch((error: unknown) => ({
      added: 0,
      cancelled: false,
      failure: messageOf(error, fallbackMessage),
    }));
    deps.onImported();
    if (open) update({ step: 'summary', summary: summarise(rows, drafts.length, result) });
  }

  return {
    capture,
    readFile,
    unlock,
    start,
    /** A transfer code read elsewhere, the add dialog's camera most often. */
    async takeTransfer(text: string): Promise<void> {
      try {
        if ((await takeTransferCode(text)) === 'done') capture.stopCamera();
      } catch (error) {
        if (open) update({ error: messageOf(error, importMessages.notTransfer) });
      }
    },
    /** Shows what a batch of transfer codes gave so far, without the codes still missing. */
    reviewSoFar() {
      capture.stopCamera();
      update({ step: 'preview' });
    },
    chooseAgain() {
      capture.stopCamera();
      update({ ...initialImportState });
    },
    setChecked(id: number, checked: boolean) {
      editRows((row) => (row.id === id && row.status === 'ready' ? { checked } : null));
    },
    setAllChecked(checked: boolean) {
      editRows((row) => (row.status === 'ready' ? { checked } : null));
    },
    setCategory(id: number, category: AuthenticatorCategory) {
      editRows((row) => (row.id === id ? { category } : null));
    },
    setAllCategories(category: AuthenticatorCategory) {
      editRows(() => ({ category }));
    },
    correct(id: number, field: 'name' | 'login', value: string) {
      update({ rows: correctRow(get().rows, id, field, value, deps.known()) });
    },
    cancel() {
      cancelled = true;
      update({ cancelling: true });
    },
    close() {
      open = false;
      cancelled = true;
      capture.close();
    },
  };
}
