import type { AuthenticatorCategory } from '../authenticator-draft';
import type { ImportCredentials, ImportEntry, ImportStatus } from '../import/import-entry';
import { importMessages } from '../import/import-messages';
import { manualEntryMessages, validateManualEntry } from '../manual-entry';

/** An account the vault already holds, as the import compares it. */
export interface KnownAccount {
  readonly name: string;
  readonly login: string;
}

/** One line of the preview: an entry of the export with what the user chose for it. */
export interface ImportRow {
  readonly id: number;
  readonly name: string;
  readonly login: string;
  readonly secret: string;
  readonly category: AuthenticatorCategory;
  readonly credentials?: ImportCredentials;
  /** The verdict of the entry's own rules, before it is compared with the others. */
  readonly ownStatus: Exclude<ImportStatus, 'duplicate'>;
  readonly ownReason?: string;
  readonly status: ImportStatus;
  readonly reason?: string;
  /** An account with the same name and login is in the vault already. */
  readonly inVault: boolean;
  /** Refused only for its name or login, which the user may correct in place. */
  readonly correctable: boolean;
  readonly checked: boolean;
}

const fieldReasons = new Set<string>([manualEntryMessages.name, manualEntryMessages.login]);

/**
 * The preview rows for newly read entries after the rows already shown; the
 * whole list is then compared again, so a key read twice across transfer
 * codes is a duplicate too.
 */
export function appendRows(
  rows: readonly ImportRow[],
  entries: readonly ImportEntry[],
  known: readonly KnownAccount[],
): ImportRow[] {
  const firstId = rows.reduce((next, row) => Math.max(next, row.id + 1), 0);
  const added = entries.map((entry, index): ImportRow => {
    // A reader's duplicate passed its own rules; the list comparison finds it again.
    const ownStatus = entry.status === 'duplicate' ? 'ready' : entry.status;
    const ownReason = ownStatus === 'ready' ? undefined : entry.reason;
    return {
      id: firstId + index,
      name: entry.name,
      login: entry.login,
      secret: entry.secret,
      category: entry.category,
      ...(entry.credentials ? { credentials: entry.credentials } : {}),
      ownStatus,
      ...(ownReason ? { ownReason } : {}),
      status: ownStatus,
      inVault: false,
      correctable: ownStatus === 'invalid' && fieldReasons.has(entry.reason ?? ''),
      checked: true,
    };
  });
  return compareRows([...rows, ...added], known, new Set(added.map((row) => row.id)));
}

/** A corrected name or login, judged again by the add dialog's rules. */
export function correctRow(
  rows: readonly ImportRow[],
  id: number,
  field: 'name' | 'login',
  value: string,
  known: readonly KnownAccount[],
): ImportRow[] {
  const corrected = rows.map((row) => {
    if (row.id !== id || !row.correctable) return row;
    const edited = { ...row, [field]: value };
    try {
      validateManualEntry(edited);
      return { ...edited, ownStatus: 'ready' as const, ownReason: undefined };
    } catch (error) {
      return { ...edited, ownStatus: 'invalid' as const, ownReason: (error as Error).message };
    }
  });
  return compareRows(corrected, known, new Set([id]));
}

/**
 * Statuses across the list: a later ready row with an earlier ready row's key
 * is a duplicate, and a ready row whose name and login the vault holds is
 * marked. Rows in `fresh` start checked exactly when they can be added and
 * are not in the vault; the others keep the user's choice while they can.
 */
function compareRows(
  rows: readonly ImportRow[],
  known: readonly KnownAccount[],
  fresh: ReadonlySet<number>,
): ImportRow[] {
  const seenKeys = new Set<string>();
  const vaultPairs = new Set(known.map(pairOf));
  return rows.map((row) => {
    const duplicate = row.ownStatus === 'ready' && seenKeys.has(row.secret);
    if (row.ownStatus === 'ready') seenKeys.add(row.secret);
    const status: ImportStatus = duplicate ? 'duplicate' : row.ownStatus;
    const reason = duplicate ? importMessages.duplicate : row.ownReason;
    const inVault = status === 'ready' && vaultPairs.has(pairOf(row));
    return {
      ...row,
      status,
      reason,
      inVault,
      checked: status === 'ready' && (fresh.has(row.id) ? !inVault : row.checked),
    };
  });
}

function pairOf(account: KnownAccount): string {
  return JSON.stringify([account.name, account.login]);
}

/** The rows that "Import" would send. */
export function rowsToSend(rows: readonly ImportRow[]): ImportRow[] {
  return rows.filter((row) => row.checked && row.status === 'ready');
}
