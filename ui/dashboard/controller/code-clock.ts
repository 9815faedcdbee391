/** Length of one code window of the vault service's TOTP codes. */
export const codePeriodSeconds = 30;

/** Seconds left in the current code window: 30, 29, … 1, never 0. */
export function secondsLeftAt(epochMs: number): number {
  return codePeriodSeconds - (Math.floor(epochMs / 1000) % codePeriodSeconds);
}

/** The clock that the time-dependent parts of the dashboard watch. */
export interface CodeClock {
  /** The time of the latest tick, in ms since the Unix epoch. */
  readonly now: number;
  readonly secondsLeft: number;
}

/** Whether a code may be shown and copied at `now`: present and not yet expired. */
export function isLive(
  code: string | null | undefined,
  expiresAt: number | undefined,
  now: number,
) {
  return Boolean(code) && (expiresAt ?? 0) > now;
}
