import type { AuthenticatorDraft } from './authenticator-draft';
import type { CaptureDevices } from './capture-devices';
import {
  type EnrolmentForm,
  type EnrolmentState,
  type EnrolmentUpdate,
  emptyForm,
} from './enrolment-state';
import { messageOf } from './error-message';
import { validateManualEntry } from './manual-entry';
import { createQrCapture } from './qr-capture';
import { setupPayloadHandler } from './setup-payload';

export interface AddDialogDependencies {
  /** Stores the draft; the dashboard closes the dialog once it has. */
  readonly onSave: (draft: AuthenticatorDraft) => Promise<void>;
  /** Takes a transfer code from another authenticator, or none, to the import dialog. */
  readonly onImport: (transferUri?: string) => void;
  readonly devices: CaptureDevices;
  readonly get: () => EnrolmentState;
  readonly update: EnrolmentUpdate;
  readonly preview: () => HTMLVideoElement | null;
}

export type AddDialogModel = ReturnType<typeof createAddDialog>;

/** The add dialog's operations over its state: the two steps, the form, and saving. */
export function createAddDialog(deps: AddDialogDependencies) {
  const { get, update } = deps;
  const capture = createQrCapture(
    deps.devices,
    update,
    deps.preview,
    setupPayloadHandler(update, deps.onImport),
  );
  let open = true;

  async function save(): Promise<void> {
    if (get().busy) return;
    update({ error: '', busy: true });
    try {
      await deps.onSave(validateManualEntry(get().form));
    } catch (error) {
      if (open) update({ error: messageOf(error, 'Unable to complete this request.') });
    } finally {
      if (open) update({ busy: false });
    }
  }

  return {
    capture,
    save,
    enterManually() {
      capture.stopCamera();
      update({ view: 'review', form: emptyForm, readFromQr: false, error: '' });
    },
    scanAnother() {
      capture.stopCamera();
      update({ view: 'scan', form: emptyForm, error: '' });
    },
    importFromApp() {
      capture.stopCamera();
      deps.onImport();
    },
    setField(field: keyof EnrolmentForm, value: string) {
      update({ form: { ...get().form, [field]: value } });
    },
    close() {
      open = false;
      capture.close();
    },
  };
}
