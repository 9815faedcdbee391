import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { buildSettings } from './build-settings.generated';
import type { BuildSettings } from './build-settings';
import { uniqueEmail } from './test-support/identity-emulator-admin';
import {
  type ScriptedServer,
  refusingOrigin,
  startScriptedServer,
} from './test-support/scripted-server';

vi.mock('./build-settings.generated', async () => ({
  buildSettings: (await import('./test-support/test-settings')).testSettings(),
}));

const { callVaultService, passwordSignIn, requireSession, signOutIdentity, ServiceError } =
  await import('./index');

const settings = buildSettings as { -readonly [K in keyof BuildSettings]: BuildSettings[K] };
const profile = { email: 'ignored@example.com', emailVerified: true, plan: 'team' };
let server: ScriptedServer;

beforeAll(async () => {
  server = await startScriptedServer(() => ({ status: 200, body: JSON.stringify(profile) }));
  settings.API_URL = server.origin;
});
afterAll(() => server.close());
afterEach(async () => {
  await signOutIdentity();
  server.received.length = 0;
  server.script = () => ({ status: 200, body: JSON.stringify(profile) });
  settings.API_URL = server.origin;
  settings.BACKEND = 'local';
});

async function signedIn() {
  return passwordSignIn(true, uniqueEmail(), 'secret-1');
}

function isSignedIn(): Promise<boolean> {
  return requireSession().then(
    () => true,
    () => false,
  );
}

describe('sign-in paths', () => {
  it.each([
    [
      '/auth/register',
      { email: uniqueEmail('Reg'), password: 'secret-1', confirmPassword: 'secret-1' },
    ],
    ['/auth/login', null],
  ])('%s keeps the password away from the vault service', async (path, body) => {
    const credentials = body ?? { email: uniqueEmail('Login'), password: 'secret-1' };
    if (!body) {
      await passwordSignIn(true, credentials.email, credentials.password);
      await signOutIdentity();
    }
    const session = await callVaultService<Record<string, unknown>>(path, {
      method: 'POST',
      body: JSON.stringify(credentials),
    });

    const [request] = server.received;
    expect(server.received).toHaveLength(1);
    expect(request).toMatchObject({ method: 'POST', url: `/api${path}`, body: '{}' });
    expect(request?.headers.authorization).toMatch(/^Bearer [\w-]+\.[\w-]*\.[\w-]*$/);
    expect(JSON.stringify(server.received)).not.toContain('secret-1');
    // The service's profile wins over the identity's fields; the rest travels along.
    expect(session).toMatchObject({ ...profile, verificationSent: path === '/auth/register' });
    expect(session.uid).toEqual(expect.any(String));
  });

  it('sends nothing when the identity provider refuses', async () => {
    await expect(
      callVaultService('/auth/login', {
        method: 'POST',
        body: JSON.stringify({ email: uniqueEmail('nobody'), password: 'secret-1' }),
      }),
    ).rejects.toThrow('The email or password is incorrect.');
    expect(server.received).toHaveLength(0);
  });

  it.each<[string, () => Promise<void>, string | RegExp]>([
    [
      'unusable settings',
      async () => {
        settings.BACKEND = 'firebase';
        settings.API_URL = '';
        settings.FIREBASE_PROJECT_ID = '';
      },
      'Set your Firebase project or API URL to enable sign-in.',
    ],
    [
      'a refused connection',
      async () => {
        settings.API_URL = await refusingOrigin();
      },
      /fetch failed/,
    ],
  ])('keeps the identity user signed in after %s', async (_, breakIt, message) => {
    const projectId = settings.FIREBASE_PROJECT_ID;
    await breakIt();
    const email = uniqueEmail();
    const register = () =>
      callVaultService('/auth/register', {
        method: 'POST',
        body: JSON.stringify({ email, password: 'secret-1', confirmPassword: 'secret-1' }),
      });
    const failure = await register().catch((error: unknown) => error);
    settings.FIREBASE_PROJECT_ID = projectId;
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toMatch(message);
    expect(failure).not.toHaveProperty('status');
    expect(await isSignedIn()).toBe(true);
    await expect(register()).rejects.toThrow(
      'An account already uses this email. Sign in or reset your password.',
    );
  });
});

describe('answers', () => {
  it.each<[string, number, string, unknown]>([
    ['an empty 204', 204, '', {}],
    ['a body that is not JSON', 200, '<html>ok</html>', {}],
    ['a list', 200, '[1,2]', [1, 2]],
  ])('reads %s', async (_, status, body, expected) => {
    server.script = () => ({ status, body });
    expect(await callVaultService('/events')).toEqual(expected);
  });

  it.each<[string, number, string, string, string | undefined]>([
    ['no error text', 500, '{}', 'Unable to complete this request.', undefined],
    [
      'an empty error text',
      409,
      '{"error":"","code":"conflict"}',
      'Unable to complete this request.',
      'conflict',
    ],
    ['a non-JSON body', 502, 'Bad gateway', 'Unable to complete this request.', undefined],
    [
      'the service’s own words',
      403,
      '{"error":"Only the owner can do that.","code":"forbidden"}',
      'Only the owner can do that.',
      'forbidden',
    ],
  ])('turns a failure with %s into a ServiceError', async (_, status, body, message, code) => {
    server.script = () => ({ status, body });
    const failure = await callVaultService('/accounts/a1', { method: 'DELETE' }).catch(
      (error: unknown) => error,
    );
    expect(failure).toBeInstanceOf(ServiceError);
    expect(failure).toMatchObject({ message, status, code });
  });
});

describe('the wire', () => {
  it('sends JSON content type on every method, the token for a session and the body as given', async () => {
    const session = await signedIn();
    server.received.length = 0;
    server.script = () => ({ status: 200, body: '{}' });
    await callVaultService('/accounts?includeCodes=true', {}, session);
    await callVaultService(
      '/accounts/a%201/grants',
      { method: 'DELETE', body: '{"email":"b@example.com"}' },
      session,
    );
    await callVaultService('/accounts/a1/copied', { method: 'POST' });

    expect(server.received.map(({ method, url, body }) => [method, url, body])).toEqual([
      ['GET', '/api/accounts?includeCodes=true', ''],
      ['DELETE', '/api/accounts/a%201/grants', '{"email":"b@example.com"}'],
      ['POST', '/api/accounts/a1/copied', ''],
    ]);
    for (const { headers } of server.received) {
      expect(headers['content-type']).toBe('application/json');
    }
    expect(server.received[0]?.headers.authorization).toMatch(/^Bearer /);
    expect(server.received[2]?.headers.authorization).toBeUndefined();
  });

  it('refuses a session that is no longer the current user before sending', async () => {
    const session = await signedIn();
    await signOutIdentity();
    await expect(callVaultService('/auth/me', {}, session)).rejects.toMatchObject({
      message: 'Sign in again to continue.',
      status: 401,
    });
    expect(server.received).toHaveLength(0);
  });
});

describe('401 answers', () => {
  it('sign the identity out when a session made the request', async () => {
    const session = await signedIn();
    server.script = () => ({
      status: 401,
      body: '{"error":"Session expired.","code":"unauthenticated"}',
    });
    await expect(callVaultService('/events', {}, session)).rejects.toMatchObject({
      message: 'Session expired.',
      status: 401,
    });
    expect(await isSignedIn()).toBe(false);
  });

  it('leave the identity alone when no session made the request', async () => {
    await signedIn();
    server.script = () => ({ status: 401, body: '' });
    await expect(callVaultService('/events')).rejects.toMatchObject({ status: 401 });
    expect(await isSignedIn()).toBe(true);
  });
});

describe('/auth/logout', () => {
  it.each<[string, () => Promise<void>]>([
    ['the service agrees', async () => undefined],
    ['the service fails', async () => void (server.script = () => ({ status: 500 }))],
    ['the service is unreachable', async () => void (settings.API_URL = await refusingOrigin())],
    ['the settings are unusable', async () => void (settings.BACKEND = 'Local')],
  ])('signs the identity out when %s', async (_, arrange) => {
    const session = await signedIn();
    await arrange();
    await callVaultService('/auth/logout', { method: 'POST' }, session).catch(() => undefined);
    expect(await isSignedIn()).toBe(false);
  });
});
