/** The signed-in identity user as the rest of the UI sees it: a snapshot, never updated in place. */
export interface Session {
  readonly uid: string;
  /** Lower-cased with Unicode default case mapping, independent of the user's locale. */
  readonly email: string;
  readonly emailVerified: boolean;
  /** Only on a session made by a sign-in: whether a registration sent the verification mail. */
  readonly verificationSent?: boolean;
  /** Further fields of the vault service's profile travel along unread. */
  readonly [field: string]: unknown;
}

interface IdentityUser {
  readonly uid: string;
  readonly email: string | null;
  readonly emailVerified: boolean;
}

export function sessionOf(user: IdentityUser): Session {
  // String.prototype.toLowerCase ignores the locale, unlike toLocaleLowerCase.
  return {
    uid: user.uid,
    email: (user.email ?? '').toLowerCase(),
    emailVerified: user.emailVerified,
  };
}
