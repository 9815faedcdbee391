import { useEffect, useRef } from 'preact/hooks';
import { browserCaptureDevices } from '../browser-devices';
import type { CaptureDevices } from '../capture-devices';
import { type ImportDialogState, initialImportState } from './import-dialog-state';
import { type ImportDialogModel, createImportDialog } from './import-dialog-model';
import type { KnownAccount } from './import-rows';
import type { SendImportPart } from './import-sending';
import { ImportChooseStep } from './ImportChooseStep';
import { ImportPreview } from './ImportPreview';
import { ImportProgress } from './ImportProgress';
import { ImportSummaryStep } from './ImportSummaryStep';
import { useDialogModel } from '../use-dialog-model';

export interface ImportDialogProps {
  /** The accounts the vault shows now. */
  known: readonly KnownAccount[];
  send: SendImportPart;
  onImported: () => void;
  onDone: () => void;
  /** A transfer code read by the add dialog, to start with. */
  transferUri?: string;
  devices?: CaptureDevices;
}

/** The body of the dashboard's import dialog; its state lives as long as the dialog is shown. */
export function ImportDialog({
  known,
  send,
  onImported,
  onDone,
  transferUri,
  devices,
}: ImportDialogProps) {
  const knownRef = useRef(known);
  knownRef.current = known;
  const previewRef = useRef<HTMLVideoElement>(null);
  const [state, model] = useDialogModel<ImportDialogState, ImportDialogModel>(
    initialImportState,
    (access) =>
      createImportDialog({
        known: () => knownRef.current,
        send,
        onImported,
        devices: devices ?? browserCaptureDevices(),
        ...access,
        preview: () => previewRef.current,
      }),
  );
  useEffect(() => {
    if (transferUri) void model.takeTransfer(transferUri);
  }, [model, transferUri]);

  switch (state.step) {
    case 'preview':
      return <ImportPreview state={state} model={model} />;
    case 'sending':
      return <ImportProgress state={state} model={model} />;
    case 'summary':
      return state.summary && <ImportSummaryStep summary={state.summary} onDone={onDone} />;
    default:
      return <ImportChooseStep state={state} model={model} previewRef={previewRef} />;
  }
}
