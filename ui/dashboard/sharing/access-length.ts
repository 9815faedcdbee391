import type { VaultAccount } from '../../service';

/** How long a grant lasts from the moment it is given; "revoked" has no end. */
export type AccessLength = 'hour' | 'day' | 'week' | 'month' | 'revoked';

const hour = 3_600_000;

export const accessLengths: readonly {
  readonly value: AccessLength;
  readonly label: string;
  readonly ms?: number;
}[] = [
  { value: 'hour', label: 'For 1 hour', ms: hour },
  { value: 'day', label: 'For 1 day', ms: 24 * hour },
  { value: 'week', label: 'For 1 week', ms: 7 * 24 * hour },
  { value: 'month', label: 'For 30 days', ms: 30 * 24 * hour },
  { value: 'revoked', label: 'Until revoked' },
];

/** The end a chosen length gives when granted at `now`; undefined for access until revoked. */
export function accessEnd(length: AccessLength, now: number): number | undefined {
  const ms = accessLengths.find(({ value }) => value === length)?.ms;
  return ms === undefined ? undefined : now + ms;
}

/** When a member's access ends, as the owner's record reports it. */
export function memberEnd(account: VaultAccount, email: string): number | undefined {
  return account.grantExpiry?.[email];
}

// In the user's locale; formatters are made once, as building one costs far more than using it.
const dateAndTime = new Intl.DateTimeFormat(undefined, { dateStyle: 'medium', timeStyle: 'short' });
const dateOnly = new Intl.DateTimeFormat(undefined, { dateStyle: 'medium' });

/** The end of a member's access in the owner's list: date and time. */
export const endDateTime = (end: number) => dateAndTime.format(end);

/** The end of one's own access on the account card: the date. */
export const endDate = (end: number) => dateOnly.format(end);
