import type { ImportSummary, SkippedGroup } from './import-dialog-state';
import type { ImportRow } from './import-rows';
import type { SendingResult } from './import-sending';

export const inVaultReason = 'Already in your vault';
export const uncheckedReason = 'Left unchecked';

/** Why each row that was not offered for sending stayed behind, grouped by reason in first-seen order. */
export function summarise(
  rows: readonly ImportRow[],
  offered: number,
  result: SendingResult,
): ImportSummary {
  const groups = new Map<string, number>();
  for (const row of rows) {
    if (row.checked && row.status === 'ready') continue;
    const reason = row.inVault
      ? inVaultReason
      : row.status === 'ready'
        ? uncheckedReason
        : (row.reason ?? '');
    groups.set(reason, (groups.get(reason) ?? 0) + 1);
  }
  const skipped: SkippedGroup[] = [...groups].map(([reason, count]) => ({ reason, count }));
  return {
    added: result.added,
    skipped,
    notSent: Math.max(0, offered - result.added),
    cancelled: result.cancelled,
    ...(result.failure ? { failure: result.failure } : {}),
  };
}
