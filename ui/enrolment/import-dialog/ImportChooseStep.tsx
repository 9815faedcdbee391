import type { RefObject } from 'preact';
import { Camera, FileUp, ListChecks } from 'lucide-preact';
import { useRef, useState } from 'preact/hooks';
import { CameraArea } from '../CameraArea';
import { importMessages } from '../import/import-messages';
import { useFocusWhenLost } from '../use-focus-when-lost';
import { type ImportDialogState, missingCodes } from './import-dialog-state';
import type { ImportDialogModel } from './import-dialog-model';

interface ImportChooseStepProps {
  state: ImportDialogState;
  model: ImportDialogModel;
  previewRef: RefObject<HTMLVideoElement>;
}

// Exports carry all sorts of names and endings; the readers go by content.
const acceptedFiles = '.json,.txt,.2fas,.aegis,.bak,application/json,text/plain';

/** Choosing an export file, or scanning transfer QR codes one after another. */
export function ImportChooseStep({ state, model, previewRef }: ImportChooseStepProps) {
  const { camera, busy, error, locked, transfer } = state;
  const fileRef = useRef<HTMLInputElement>(null);
  const chooseRef = useRef<HTMLButtonElement>(null);
  useFocusWhenLost(() => chooseRef.current);
  const idle = camera === 'idle';

  const onFileChosen = (event: Event) => {
    const input = event.currentTarget as HTMLInputElement;
    const file = input.files?.[0];
    input.value = '';
    void model.readFile(file);
  };

  return (
    <div class="modal-body import-choose">
      <p>
        Bring your accounts from another authenticator or password manager. The file is read on this
        device, and only the accounts you choose are sent to your vault.
      </p>
      {locked && <PasswordForm fileName={locked.fileName} busy={busy} model={model} />}
      <CameraArea
        camera={camera}
        previewRef={previewRef}
        heading="Scan transfer QR codes"
        text="Show the transfer codes of your old authenticator one after another."
      />
      {transfer && (
        <div class="import-transfer" role="status">
          <p>
            Read {transfer.read.length} of {transfer.size} transfer codes. Still missing:{' '}
            {missingCodes(transfer).join(', ')}.
          </p>
          <button type="button" class="text-button" onClick={model.reviewSoFar}>
            <ListChecks size={16} aria-hidden="true" />
            Review the accounts read so far
          </button>
        </div>
      )}
      <div class="setup-actions">
        <button
          ref={chooseRef}
          type="button"
          class="button primary"
          disabled={busy}
          onClick={() => fileRef.current?.click()}
        >
          <FileUp size={16} aria-hidden="true" />
          {busy ? 'Reading file…' : 'Choose export file'}
        </button>
        <input
          ref={fileRef}
          type="file"
          class="setup-file"
          accept={acceptedFiles}
          aria-label="Choose export file"
          onChange={onFileChosen}
        />
        <button
          type="button"
          class="button secondary"
          disabled={busy || camera === 'requesting'}
          onClick={() => (idle ? void model.capture.startCamera() : model.capture.stopCamera())}
        >
          <Camera size={16} aria-hidden="true" />
          {idle ? 'Scan transfer codes' : 'Stop camera'}
        </button>
      </div>
      <p class="form-note">
        Reads Aegis, 2FAS, andOTP and Mossgate backups, Bitwarden’s unencrypted JSON export, lists
        of otpauth:// links, and the transfer QR codes of Google Authenticator.
      </p>
      {error && (
        <p class="error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}

interface PasswordFormProps {
  fileName: string;
  busy: boolean;
  model: ImportDialogModel;
}

function PasswordForm({ fileName, busy, model }: PasswordFormProps) {
  const [password, setPassword] = useState('');
  return (
    <form
      class="import-password"
      onSubmit={(event) => {
        event.preventDefault();
        void model.unlock(password);
      }}
    >
      <p>
        <strong>{fileName}</strong> — {importMessages.passwordNeeded}
      </p>
      <label>
        Password of this file
        <input
          type="password"
          name="filePassword"
          autocomplete="off"
          required
          autoFocus
          value={password}
          onInput={(event) => setPassword((event.currentTarget as HTMLInputElement).value)}
        />
      </label>
      <button type="submit" class="button primary" disabled={busy}>
        {busy ? 'Opening…' : 'Open file'}
      </button>
    </form>
  );
}
