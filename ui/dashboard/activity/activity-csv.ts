import type { ActivityEvent } from '../../service';

// Spreadsheets run a cell that starts with one of these as a formula, so such
// a field gets a leading apostrophe and is read as text (tab and carriage
// return can open one too).
const formulaStart = /^[=+\-@\t\r]/;
const needsQuotes = /[",\r\n]|^\s|\s$/;

/** One CSV field: formulas made harmless, then quoted where RFC 4180 asks for it. */
export function csvField(text: string): string {
  const safe = formulaStart.test(text) ? `'${text}` : text;
  return needsQuotes.test(safe) || safe !== text ? `"${safe.replace(/"/g, '""')}"` : safe;
}

/** The activity as CSV: time (ISO 8601, UTC), actor, action and account, one row per event. */
export function activityCsv(events: readonly ActivityEvent[]): string {
  const rows = [
    ['time', 'actor', 'action', 'account'],
    ...events.map((event) => [
      new Date(event.created).toISOString(),
      event.actor,
      event.action,
      event.account,
    ]),
  ];
  return rows.map((row) => row.map(csvField).join(',') + '\r\n').join('');
}

/** The name the save chooser proposes: mossgate-activity-2026-03-05.csv. */
export const activityFileName = (now: Date) =>
  `mossgate-activity-${now.toISOString().slice(0, 10)}.csv`;
