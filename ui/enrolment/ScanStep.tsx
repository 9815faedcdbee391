import type { RefObject } from 'preact';
import { ArrowRight, Camera, FileInput, ImagePlus, Keyboard, ShieldCheck } from 'lucide-preact';
import { useRef } from 'preact/hooks';
import type { AddDialogModel } from './add-dialog-model';
import { CameraArea } from './CameraArea';
import type { EnrolmentState } from './enrolment-state';
import { acceptedImageTypes } from './qr-capture';
import { useFocusWhenLost } from './use-focus-when-lost';

interface ScanStepProps {
  state: EnrolmentState;
  model: AddDialogModel;
  previewRef: RefObject<HTMLVideoElement>;
}

/** Reading a setup QR by camera or from an image file, or turning to typing the key. */
export function ScanStep({ state, model, previewRef }: ScanStepProps) {
  const { camera, busy, error } = state;
  const fileRef = useRef<HTMLInputElement>(null);
  const cameraRef = useRef<HTMLButtonElement>(null);
  useFocusWhenLost(() => cameraRef.current);
  const idle = camera === 'idle';

  const onFileChosen = (event: Event) => {
    const input = event.currentTarget as HTMLInputElement;
    const files = [...(input.files ?? [])];
    // Cleared at once, so choosing the same file again is reported again.
    input.value = '';
    void model.capture.importQrImage(files);
  };

  return (
    <div class="modal-body setup-scan">
      <p>
        Scan the QR code from a service’s authenticator settings. Or import an image from this
        device.
      </p>
      <CameraArea
        camera={camera}
        previewRef={previewRef}
        heading="Scan an authenticator QR"
        text="Your digital key stays on this device until you save."
      />
      <div class="setup-actions">
        <button
          ref={cameraRef}
          type="button"
          class="button primary"
          disabled={busy || camera === 'requesting'}
          onClick={() => (idle ? void model.capture.startCamera() : model.capture.stopCamera())}
        >
          <Camera size={16} aria-hidden="true" />
          {idle ? 'Use camera' : 'Stop camera'}
        </button>
        <button
          type="button"
          class="button secondary"
          disabled={busy}
          onClick={() => fileRef.current?.click()}
        >
          <ImagePlus size={16} aria-hidden="true" />
          {busy ? 'Reading image…' : 'Import QR image'}
        </button>
        <input
          ref={fileRef}
          type="file"
          class="setup-file"
          accept={acceptedImageTypes.join(',')}
          aria-label="Import QR image"
          onChange={onFileChosen}
        />
      </div>
      <button type="button" class="setup-manual" disabled={busy} onClick={model.enterManually}>
        <Keyboard size={16} aria-hidden="true" />
        Enter setup key manually
        <ArrowRight size={16} aria-hidden="true" />
      </button>
      <button type="button" class="setup-manual" disabled={busy} onClick={model.importFromApp}>
        <FileInput size={16} aria-hidden="true" />
        Import from another app
        <ArrowRight size={16} aria-hidden="true" />
      </button>
      <p class="setup-privacy">
        <ShieldCheck size={16} aria-hidden="true" />
        QR decoding happens locally. No external decoding service is used.
      </p>
      {error && (
        <p class="error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
