import { getApps } from 'firebase/app';
import { afterEach, describe, expect, inject, it, vi } from 'vitest';
import { identityEmulatorAdmin, uniqueEmail } from './test-support/identity-emulator-admin';

// Installed before the identity SDK loads, since the SDK keeps the fetch it finds then.
const wire = await vi.hoisted(async () =>
  (await import('./test-support/wire-recorder')).installWireRecorder(),
);
vi.mock('./build-settings.generated', async () => ({
  buildSettings: (await import('./test-support/test-settings')).testSettings(),
}));

const {
  hasPasswordProvider,
  passwordSignIn,
  reauthenticateWithPassword,
  requireSession,
  resendVerificationEmail,
  sendPasswordReset,
  signOutIdentity,
  tokenForSession,
} = await import('./index');

const admin = identityEmulatorAdmin(inject('identityEmulatorOrigin'));
const signInAgain = { message: 'Sign in again to continue.', status: 401 };

afterEach(async () => {
  wire.failWhen = undefined;
  await signOutIdentity();
});

function providerCalls(since: number): string[] {
  return wire.requests
    .slice(since)
    .map(({ url }) => new URL(url).pathname.replace(/^.*\/v1\//, ''));
}

describe('before anything else', () => {
  it('signs out and answers the provider question without creating the client', async () => {
    await signOutIdentity();
    expect(hasPasswordProvider()).toBe(false);
    expect(getApps()).toHaveLength(0);
  });

  it('finds nobody at a fresh start', async () => {
    await expect(requireSession()).rejects.toMatchObject(signInAgain);
  });
});

describe('registration', () => {
  it('signs the new user in with a lower-cased address and mails the verification link', async () => {
    const email = uniqueEmail('New.User');
    const session = await passwordSignIn(true, email.toUpperCase(), 'secret-1');
    expect(session).toMatchObject({
      email: email.toLowerCase(),
      emailVerified: false,
      verificationSent: true,
    });
    expect(hasPasswordProvider()).toBe(true);
    expect((await admin.mails(email.toLowerCase())).map((m) => m.requestType)).toEqual([
      'VERIFY_EMAIL',
    ]);
  });

  it('creates the user even when the verification mail fails', async () => {
    wire.failWhen = ({ url }) =>
      url.includes('accounts:sendOobCode') ? new TypeError('offline') : undefined;
    const session = await passwordSignIn(true, uniqueEmail(), 'secret-1');
    expect(session.verificationSent).toBe(false);
    expect((await requireSession()).uid).toBe(session.uid);
  });

  it('refuses an address that already has an account, with a message only', async () => {
    const email = uniqueEmail();
    await passwordSignIn(true, email, 'secret-1');
    await signOutIdentity();
    const failure = await passwordSignIn(true, email, 'secret-1').catch((error: unknown) => error);
    expect(failure).toEqual(
      new Error('An account already uses this email. Sign in or reset your password.'),
    );
    expect(failure).not.toHaveProperty('status');
  });

  it('refuses a weak password', async () => {
    await expect(passwordSignIn(true, uniqueEmail(), '123')).rejects.toThrow(
      new Error('Use a stronger password with at least 6 characters.'),
    );
  });

  it('passes on the identity client’s own message for a malformed address', async () => {
    await expect(passwordSignIn(true, 'not-an-address', 'secret-1')).rejects.toThrow(
      'auth/invalid-email',
    );
  });
});

describe('sign-in', () => {
  it.each([
    ['a wrong password', 'wrong-pass'],
    ['an unknown address', null],
  ])('says the same for %s', async (_, password) => {
    const email = uniqueEmail();
    await passwordSignIn(true, email, 'secret-1');
    await signOutIdentity();
    const target = password ? email : uniqueEmail('nobody');
    await expect(passwordSignIn(false, target, password ?? 'secret-1')).rejects.toThrow(
      new Error('The email or password is incorrect.'),
    );
  });

  it('sends no verification mail and reports none', async () => {
    const email = uniqueEmail();
    await passwordSignIn(true, email, 'secret-1');
    await signOutIdentity();
    const since = wire.requests.length;
    const session = await passwordSignIn(false, email, 'secret-1');
    expect(session.verificationSent).toBe(false);
    expect(providerCalls(since)).toEqual(['accounts:signInWithPassword', 'accounts:lookup']);
  });

  it('refuses a disabled user', async () => {
    const email = uniqueEmail();
    const { uid } = await passwordSignIn(true, email, 'secret-1');
    await signOutIdentity();
    await admin.update(uid, { disableUser: true });
    await expect(passwordSignIn(false, email, 'secret-1')).rejects.toThrow(
      new Error('This account has been disabled.'),
    );
  });
});

describe('verification', () => {
  it('sees the opened link only after a reload, with a fresh token', async () => {
    const email = uniqueEmail();
    await passwordSignIn(true, email, 'secret-1');
    for (const mail of await admin.mails(email)) await admin.open(mail);

    expect((await requireSession(false)).emailVerified).toBe(false);
    const since = wire.requests.length;
    expect((await requireSession(true)).emailVerified).toBe(true);
    expect(providerCalls(since)).toEqual(['accounts:lookup', 'token']);
  });

  it('resends the mail to the current user', async () => {
    const email = uniqueEmail();
    await passwordSignIn(true, email, 'secret-1');
    await resendVerificationEmail();
    expect(await admin.mails(email)).toHaveLength(2);
  });

  it('cannot resend without a user', async () => {
    await expect(resendVerificationEmail()).rejects.toMatchObject(signInAgain);
  });
});

describe('password reset', () => {
  it('mails a reset link to the address', async () => {
    const email = uniqueEmail();
    await passwordSignIn(true, email, 'secret-1');
    await signOutIdentity();
    await sendPasswordReset(email);
    expect((await admin.mails(email)).map((m) => m.requestType)).toContain('PASSWORD_RESET');
  });
});

describe('tokens', () => {
  it('hands out the token of the session’s own user only', async () => {
    const first = await passwordSignIn(true, uniqueEmail(), 'secret-1');
    const token = await tokenForSession(first);
    expect(token.split('.')).toHaveLength(3);

    await passwordSignIn(true, uniqueEmail(), 'secret-1');
    await expect(tokenForSession(first)).rejects.toMatchObject(signInAgain);
    await signOutIdentity();
    await expect(tokenForSession(first)).rejects.toMatchObject(signInAgain);
  });
});

describe('re-authentication', () => {
  it.each([
    ['', 'Enter your password to continue.'],
    ['wrong-pass', 'The email or password is incorrect.'],
  ])('refuses the password %j', async (password, message) => {
    await passwordSignIn(true, uniqueEmail(), 'secret-1');
    await expect(reauthenticateWithPassword(password)).rejects.toThrow(new Error(message));
  });

  it('accepts the right password and keeps the user', async () => {
    const session = await passwordSignIn(true, uniqueEmail(), 'secret-1');
    await reauthenticateWithPassword('secret-1');
    expect((await requireSession()).uid).toBe(session.uid);
  });

  it('needs a signed-in user', async () => {
    await expect(reauthenticateWithPassword('secret-1')).rejects.toMatchObject(signInAgain);
  });
});
