import { useRef } from 'preact/hooks';
import { type AddDialogModel, createAddDialog } from './add-dialog-model';
import type { AuthenticatorDraft } from './authenticator-draft';
import { browserCaptureDevices } from './browser-devices';
import type { CaptureDevices } from './capture-devices';
import { type EnrolmentState, initialEnrolmentState } from './enrolment-state';
import { ReviewStep } from './ReviewStep';
import { ScanStep } from './ScanStep';
import { useDialogModel } from './use-dialog-model';

export interface AddAuthenticatorDialogProps {
  onSave: (draft: AuthenticatorDraft) => Promise<void>;
  /** Opens the import dialog, with the transfer code that was read here if any. */
  onImport: (transferUri?: string) => void;
  /** The camera and image surfaces; the web view's own unless a test hands in fakes. */
  devices?: CaptureDevices;
}

/**
 * The body of the dashboard's add dialog. Its state lives as long as the
 * dialog is shown; closing it stops the camera and drops every late result.
 */
export function AddAuthenticatorDialog({ onSave, onImport, devices }: AddAuthenticatorDialogProps) {
  const previewRef = useRef<HTMLVideoElement>(null);
  const [state, model] = useDialogModel<EnrolmentState, AddDialogModel>(
    initialEnrolmentState,
    (access) =>
      createAddDialog({
        onSave,
        onImport,
        devices: devices ?? browserCaptureDevices(),
        ...access,
        preview: () => previewRef.current,
      }),
  );

  return state.view === 'scan' ? (
    <ScanStep state={state} model={model} previewRef={previewRef} />
  ) : (
    <ReviewStep state={state} model={model} />
  );
}
