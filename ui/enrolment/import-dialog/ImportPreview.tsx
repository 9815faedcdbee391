import { ArrowLeft, ArrowRight } from 'lucide-preact';
import { useRef } from 'preact/hooks';
import { type AuthenticatorCategory, maxLoginLength, maxNameLength } from '../authenticator-draft';
import { useFocusWhenLost } from '../use-focus-when-lost';
import type { ImportDialogState } from './import-dialog-state';
import type { ImportDialogModel } from './import-dialog-model';
import { type ImportRow, rowsToSend } from './import-rows';
import { inVaultReason } from './import-summary';

interface ImportPreviewProps {
  state: ImportDialogState;
  model: ImportDialogModel;
}

const categories: readonly AuthenticatorCategory[] = ['Work', 'Personal'];

/** Every account found, with what will happen to it, before anything is sent. */
export function ImportPreview({ state, model }: ImportPreviewProps) {
  const { rows, source, error } = state;
  const startRef = useRef<HTMLButtonElement>(null);
  useFocusWhenLost(() => startRef.current);
  const count = rowsToSend(rows).length;
  const ready = rows.filter((row) => row.status === 'ready');
  const allChecked = ready.length > 0 && ready.every((row) => row.checked);

  return (
    <div class="modal-body import-preview">
      <p class="import-source">
        <strong>{source}</strong> · {accounts(rows.length)} found
      </p>
      <label class="import-bulk">
        Collection for every account
        <select
          value=""
          onChange={(event) => {
            const value = (event.currentTarget as HTMLSelectElement).value;
            if (value === 'Work' || value === 'Personal') model.setAllCategories(value);
          }}
        >
          <option value="">Choose…</option>
          {categories.map((category) => (
            <option key={category} value={category}>
              {category}
            </option>
          ))}
        </select>
      </label>
      <div class="import-table-wrap">
        <table class="import-table">
          <thead>
            <tr>
              <th scope="col">
                <input
                  type="checkbox"
                  aria-label="Select every account that can be added"
                  checked={allChecked}
                  disabled={ready.length === 0}
                  onChange={(event) =>
                    model.setAllChecked((event.currentTarget as HTMLInputElement).checked)
                  }
                />
              </th>
              <th scope="col">Service</th>
              <th scope="col">Account</th>
              <th scope="col">Status</th>
              <th scope="col">Collection</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row, index) => (
              <PreviewRow key={row.id} row={row} number={index + 1} model={model} />
            ))}
          </tbody>
        </table>
      </div>
      {error && (
        <p class="error" role="alert">
          {error}
        </p>
      )}
      <div class="import-actions">
        <button type="button" class="button secondary" onClick={model.chooseAgain}>
          <ArrowLeft size={16} aria-hidden="true" />
          Choose another file
        </button>
        <button
          ref={startRef}
          type="button"
          class="button primary"
          disabled={count === 0}
          onClick={() => void model.start()}
        >
          Import {accounts(count)}
          <ArrowRight size={16} aria-hidden="true" />
        </button>
      </div>
    </div>
  );
}

interface PreviewRowProps {
  row: ImportRow;
  number: number;
  model: ImportDialogModel;
}

function PreviewRow({ row, number, model }: PreviewRowProps) {
  const label = row.name || `row ${number}`;
  const status = statusOf(row);
  return (
    <tr class={row.status === 'ready' && !row.inVault ? undefined : 'import-row-held'}>
      <td>
        <input
          type="checkbox"
          aria-label={`Import ${label}`}
          checked={row.checked}
          disabled={row.status !== 'ready'}
          onChange={(event) =>
            model.setChecked(row.id, (event.currentTarget as HTMLInputElement).checked)
          }
        />
      </td>
      <td>
        <FieldCell row={row} field="name" label={`Service of row ${number}`} model={model} />
      </td>
      <td>
        <FieldCell row={row} field="login" label={`Account of row ${number}`} model={model} />
      </td>
      <td>
        <span class={`import-status ${status.tone}`}>{status.text}</span>
        {row.reason && <small class="import-reason">{row.reason}</small>}
      </td>
      <td>
        <select
          aria-label={`Collection of ${label}`}
          value={row.category}
          onChange={(event) => {
            const value = (event.currentTarget as HTMLSelectElement).value;
            model.setCategory(row.id, value === 'Personal' ? 'Personal' : 'Work');
          }}
        >
          {categories.map((category) => (
            <option key={category} value={category}>
              {category}
            </option>
          ))}
        </select>
      </td>
    </tr>
  );
}

interface FieldCellProps {
  row: ImportRow;
  field: 'name' | 'login';
  label: string;
  model: ImportDialogModel;
}

/** The value as read, or a field to correct it where only the name or login stood in the way. */
function FieldCell({ row, field, label, model }: FieldCellProps) {
  if (!row.correctable) return <span class="import-value">{row[field]}</span>;
  return (
    <input
      type="text"
      aria-label={label}
      value={row[field]}
      maxLength={field === 'name' ? maxNameLength : maxLoginLength}
      autocomplete="off"
      onInput={(event) =>
        model.correct(row.id, field, (event.currentTarget as HTMLInputElement).value)
      }
    />
  );
}

function statusOf(row: ImportRow): { text: string; tone: string } {
  if (row.inVault) return { text: inVaultReason, tone: 'held' };
  switch (row.status) {
    case 'ready':
      return { text: 'Ready', tone: 'ready' };
    case 'duplicate':
      return { text: 'Duplicate', tone: 'held' };
    case 'unsupported':
      return { text: 'Not supported', tone: 'refused' };
    default:
      return { text: 'Needs a fix', tone: 'refused' };
  }
}

export function accounts(count: number): string {
  return count === 1 ? '1 account' : `${count} accounts`;
}
