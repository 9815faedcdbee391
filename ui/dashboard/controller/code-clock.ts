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
function isLive(code: string | null | undefined, expiresAt: number | undefined, now: number) {
  return Boolean(code) && (expiresAt ?? 0) > now;
}

/** The fields of a `VaultAccount` that say which code is valid when. */
export interface TimedCodes {
  readonly code?: string | null;
  readonly expiresAt?: number;
  readonly nextCode?: string | null;
}

/** How long before its code expires a card offers the next one. */
const nextCodeLeadMs = 5000;

/** When the next code stops being valid: one window after the current code. */
function nextExpiresAt(account: TimedCodes): number {
  return account.expiresAt ? account.expiresAt + codePeriodSeconds * 1000 : 0;
}

/**
 * The code to show and copy at `now`. Once the account's code expires its
 * next code takes over at once, rather than nothing until the reload at the
 * window's start brings the vault's new codes.
 */
export function currentCode(account: TimedCodes, now: number): string | null {
  if (isLive(account.code, account.expiresAt, now)) return account.code ?? null;
  return copyableNextCode(account, now);
}

/** The next code while it is worth copying ahead: in the current code's last five seconds. */
export function upcomingCode(account: TimedCodes, now: number): string | null {
  const soon = (account.expiresAt ?? 0) - now <= nextCodeLeadMs;
  return soon && isLive(account.code, account.expiresAt, now) ? (account.nextCode ?? null) : null;
}

/** The next code as something to copy: valid until its own window ends. */
export function copyableNextCode(account: TimedCodes, now: number): string | null {
  return isLive(account.nextCode, nextExpiresAt(account), now) ? (account.nextCode ?? null) : null;
}
