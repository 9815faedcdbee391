import { FileDown, TriangleAlert } from 'lucide-preact';
import { useId, useState } from 'preact/hooks';
import { type BackupAccount, loadFileFormats } from '../../enrolment';
import { useController } from '../controller-context';
import { failureMessage } from '../controller/failure-message';
import { type ExportFormat, checkBackupPassword, exportMessages } from './export-file';
import { ExportQrCodes } from './ExportQrCodes';

const formats: readonly { value: ExportFormat; title: string; text: string }[] = [
  {
    value: 'backup',
    title: 'Encrypted Mossgate backup',
    text: 'A file that only your backup password opens. Mossgate imports it again.',
  },
  {
    value: 'plain',
    title: 'Plain list of otpauth links',
    text: 'A text file most authenticators can import.',
  },
  {
    value: 'qr',
    title: 'QR codes for a phone',
    text: 'One account at a time on this screen, for another authenticator to scan.',
  },
];

/**
 * Exports the user's own accounts, never those shared with them. The vault
 * gives the keys only to a fresh sign-in, so the password is asked first;
 * the keys live in this dialog alone and go when it closes.
 */
export function ExportDialog() {
  const { exportAccounts, saveTextFile, hasPasswordProvider, closeDialog, notify } =
    useController();
  const [asksPassword] = useState(hasPasswordProvider);
  const [format, setFormat] = useState<ExportFormat>('backup');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [codes, setCodes] = useState<readonly BackupAccount[] | null>(null);
  const id = useId();

  if (codes) return <ExportQrCodes accounts={codes} onDone={closeDialog} />;

  const submit = async (event: Event) => {
    event.preventDefault();
    if (busy) return;
    const fields = new FormData(event.currentTarget as HTMLFormElement);
    const text = (name: string) => {
      const value = fields.get(name);
      return typeof value === 'string' ? value : '';
    };
    setBusy(true);
    setError('');
    try {
      const backupPassword =
        format === 'backup'
          ? checkBackupPassword(text('backupPassword'), text('repeatPassword'))
          : '';
      const accounts = await exportAccounts(asksPassword ? text('password') : undefined);
      if (format === 'qr') {
        setCodes(accounts);
        return;
      }
      const { exportFile } = await loadFileFormats();
      const file = await exportFile(format, accounts, backupPassword, new Date());
      const saved = await saveTextFile(file.name, file.text);
      if (saved === null) {
        setError(exportMessages.notSaved);
        return;
      }
      closeDialog();
      notify(
        `Exported ${accounts.length === 1 ? '1 account' : `${accounts.length} accounts`} to ${saved}`,
      );
    } catch (failure) {
      setError(failureMessage(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div class="modal-body">
      <p>
        Your own accounts go into the export with their setup keys and login details. Accounts
        shared with you stay with their owners.
      </p>
      <form class="export-form" onSubmit={(event) => void submit(event)}>
        <fieldset class="export-formats">
          <legend>What to export</legend>
          {formats.map((choice) => (
            <label key={choice.value} class="export-format">
              <input
                type="radio"
                name="format"
                value={choice.value}
                checked={format === choice.value}
                onChange={() => setFormat(choice.value)}
              />
              <span>
                <strong>{choice.title}</strong>
                <small>{choice.text}</small>
              </span>
            </label>
          ))}
        </fieldset>
        {format === 'backup' && (
          <>
            <PasswordField
              id={`${id}-backup`}
              label="Backup password"
              name="backupPassword"
              fresh
            />
            <PasswordField
              id={`${id}-repeat`}
              label="Repeat the backup password"
              name="repeatPassword"
              fresh
            />
          </>
        )}
        {format === 'plain' && (
          <p class="export-warning" role="note">
            <TriangleAlert size={16} aria-hidden="true" />
            Anyone who opens this file can make your codes. Keep it off shared drives, and delete it
            once your accounts are in their new home.
          </p>
        )}
        {asksPassword && (
          <PasswordField id={`${id}-password`} label="Confirm your password" name="password" />
        )}
        {error && (
          <p class="error" role="alert">
            {error}
          </p>
        )}
        <button type="submit" class="button primary full" disabled={busy}>
          <FileDown size={16} aria-hidden="true" />
          {busy ? 'Exporting…' : format === 'qr' ? 'Show QR codes' : 'Export and save'}
        </button>
        <button type="button" class="text-button" disabled={busy} onClick={closeDialog}>
          Cancel
        </button>
      </form>
    </div>
  );
}

interface PasswordFieldProps {
  id: string;
  label: string;
  name: string;
  /** A new password being chosen, rather than the account's own. */
  fresh?: boolean;
}

function PasswordField({ id, label, name, fresh = false }: PasswordFieldProps) {
  return (
    <>
      <label for={id}>{label}</label>
      <input
        id={id}
        name={name}
        type="password"
        autocomplete={fresh ? 'new-password' : 'current-password'}
        required
      />
    </>
  );
}
