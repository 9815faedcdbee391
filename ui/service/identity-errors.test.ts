import { expect, it } from 'vitest';
import { mapIdentityError } from './identity-errors';

it.each([
  ['auth/invalid-credential', 'The email or password is incorrect.'],
  ['auth/wrong-password', 'The email or password is incorrect.'],
  ['auth/user-not-found', 'The email or password is incorrect.'],
  [
    'auth/email-already-in-use',
    'An account already uses this email. Sign in or reset your password.',
  ],
  ['auth/weak-password', 'Use a stronger password with at least 6 characters.'],
  ['auth/operation-not-allowed', 'Enable Email/Password sign-in in this Firebase project.'],
  ['auth/too-many-requests', 'Too many attempts. Please try again later.'],
  ['auth/network-request-failed', 'Cannot reach Firebase. Check your connection.'],
  ['auth/user-disabled', 'This account has been disabled.'],
  ['auth/requires-recent-login', 'Sign in again, then retry this action.'],
  ['auth/missing-password', 'Enter your password to continue.'],
  ['auth/invalid-email', 'Firebase: Error (auth/invalid-email).'],
])('maps %s to its message and nothing else', (code, message) => {
  const mapped = mapIdentityError({
    code,
    message: 'Firebase: Error (auth/invalid-email).',
    status: 400,
  });
  expect(mapped.message).toBe(message);
  expect(Object.keys(mapped)).toEqual([]);
});

it('keeps the message of an error without a code', () => {
  expect(mapIdentityError(new TypeError('Failed to fetch')).message).toBe('Failed to fetch');
});
