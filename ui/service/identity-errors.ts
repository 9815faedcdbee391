const userMessages: Readonly<Record<string, string>> = {
  'auth/invalid-credential': 'The email or password is incorrect.',
  'auth/wrong-password': 'The email or password is incorrect.',
  'auth/user-not-found': 'The email or password is incorrect.',
  'auth/email-already-in-use':
    'An account already uses this email. Sign in or reset your password.',
  'auth/weak-password': 'Use a stronger password with at least 6 characters.',
  'auth/operation-not-allowed': 'Enable Email/Password sign-in in this Firebase project.',
  'auth/too-many-requests': 'Too many attempts. Please try again later.',
  'auth/network-request-failed': 'Cannot reach Firebase. Check your connection.',
  'auth/user-disabled': 'This account has been disabled.',
  'auth/requires-recent-login': 'Sign in again, then retry this action.',
  'auth/missing-password': 'Enter your password to continue.',
};

/**
 * An identity failure as the user should read it: the known codes get our own
 * words, anything else keeps the identity client's message. The result carries
 * the message only, so that no caller mistakes it for a vault status.
 */
export function mapIdentityError(error: unknown): Error {
  const { code, message } = (error ?? {}) as { code?: unknown; message?: unknown };
  const known = typeof code === 'string' ? userMessages[code] : undefined;
  return new Error(known ?? (typeof message === 'string' ? message : String(error)));
}
