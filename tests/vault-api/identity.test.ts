// Token checks against the real identity emulator: 401 for every token
// problem and for nothing else; deletion reaches the identity provider.
import { rmSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { freePort } from '../../scripts/lib/free-port';
import { call, draft, startStack, startVault, uniqueEmail, type Stack } from './harness';
import { claimsOf, unsignedToken } from './id-tokens';

let stack: Stack;
beforeAll(async () => {
  // No verdict cache: a change at the provider shows on the next request.
  stack = await startStack(['--token-cache-seconds', '0']);
}, 90_000);
afterAll(async () => {
  await stack?.stop();
});

describe('refused tokens', () => {
  it.each([
    ['another project', { aud: 'another-project' }],
    ['an expired token', { exp: Math.floor(Date.now() / 1000) - 60 }],
    ['a forged token for a made-up user', { sub: 'made-up', user_id: 'made-up' }],
  ])('answers 401 to %s', async (_case, override) => {
    const user = await stack.identity.createUser(uniqueEmail('user'));
    const claims = claimsOf(user.token);
    const token = unsignedToken({ ...claims, ...override });
    // The same claims unchanged are accepted, so the override alone is refused.
    expect(
      (await call(stack.vault.origin, 'GET', '/auth/me', { token: unsignedToken(claims) })).status,
    ).toBe(200);
    const answer = await call(stack.vault.origin, 'GET', '/auth/me', { token });
    expect(answer.status).toBe(401);
    expect(answer.body).toEqual({ code: 'unauthenticated', error: 'Sign in again to continue.' });
  });

  it.each([
    ['a malformed token', { Authorization: 'Bearer abc.def' }],
    ['another scheme', { Authorization: 'Basic dXNlcjpwYXNz' }],
    ['an empty bearer', { Authorization: 'Bearer ' }],
  ])('answers 401 to %s', async (_case, headers) => {
    const answer = await call(stack.vault.origin, 'GET', '/auth/me', { headers });
    expect(answer.status).toBe(401);
  });

  it('answers 401 once the user is deleted or disabled at the provider', async () => {
    const [deleted, disabled] = await Promise.all([
      stack.identity.createUser(uniqueEmail('deleted')),
      stack.identity.createUser(uniqueEmail('disabled')),
    ]);
    expect(
      (await call(stack.vault.origin, 'GET', '/auth/me', { token: deleted.token })).status,
    ).toBe(200);
    await stack.identity.deleteUser(deleted);
    await stack.identity.update(disabled.uid, { disableUser: true });
    expect(
      (await call(stack.vault.origin, 'GET', '/auth/me', { token: deleted.token })).status,
    ).toBe(401);
    expect(
      (await call(stack.vault.origin, 'GET', '/accounts', { token: disabled.token })).status,
    ).toBe(401);
  });

  it('accepts a verification made after sign-in on the next request', async () => {
    const user = await stack.identity.createUser(uniqueEmail('late'), false);
    expect((await call(stack.vault.origin, 'GET', '/accounts', { token: user.token })).status).toBe(
      403,
    );
    await stack.identity.update(user.uid, { emailVerified: true });
    expect((await call(stack.vault.origin, 'GET', '/accounts', { token: user.token })).status).toBe(
      200,
    );
  });
});

it('keeps a verdict for the cache time, then asks the provider again', async () => {
  const cached = await startVault({
    emulatorOrigin: stack.identity.emulator.origin,
    args: ['--token-cache-seconds', '1'],
  });
  try {
    const user = await stack.identity.createUser(uniqueEmail('cached'));
    expect((await call(cached.origin, 'GET', '/auth/me', { token: user.token })).status).toBe(200);
    await stack.identity.deleteUser(user);
    await new Promise((resolve) => setTimeout(resolve, 1_100));
    expect((await call(cached.origin, 'GET', '/auth/me', { token: user.token })).status).toBe(401);
  } finally {
    await cached.stop();
    rmSync(cached.dataDir, { recursive: true, force: true });
  }
});

it('answers 503, not 401, while the identity provider cannot be reached', async () => {
  const user = await stack.identity.createUser(uniqueEmail('offline'));
  const offline = await startVault({ emulatorOrigin: `http://127.0.0.1:${await freePort()}` });
  try {
    const answer = await call(offline.origin, 'GET', '/auth/me', { token: user.token });
    expect(answer.status).toBe(503);
    expect(answer.body).toMatchObject({ code: 'identity-unavailable' });
  } finally {
    await offline.stop();
    rmSync(offline.dataDir, { recursive: true, force: true });
  }
});

describe('DELETE /auth/account', () => {
  it("removes the user's accounts, the access given and received, and the sign-in", async () => {
    const { identity, vault } = stack;
    const [leaving, friend] = await Promise.all([
      identity.createUser(uniqueEmail('leaving')),
      identity.createUser(uniqueEmail('friend')),
    ]);
    const own = await call(vault.origin, 'POST', '/accounts', {
      token: leaving.token,
      body: draft({ name: 'Mine' }),
    });
    await call(vault.origin, 'POST', `/accounts/${own.body.id}/grants`, {
      token: leaving.token,
      body: { email: friend.email, access: 'tokens' },
    });
    const theirs = await call(vault.origin, 'POST', '/accounts', {
      token: friend.token,
      body: draft({ name: 'Theirs' }),
    });
    await call(vault.origin, 'POST', `/accounts/${theirs.body.id}/grants`, {
      token: friend.token,
      body: { email: leaving.email, access: 'tokens' },
    });

    expect(
      (await call(vault.origin, 'DELETE', '/auth/account', { token: leaving.token })).status,
    ).toBe(200);

    expect(await identity.exists(leaving)).toBe(false);
    expect((await call(vault.origin, 'GET', '/auth/me', { token: leaving.token })).status).toBe(
      401,
    );
    const friendsView = await call(vault.origin, 'GET', '/accounts', { token: friend.token });
    expect(
      friendsView.body.map((a: { name: string; members: string[] }) => [a.name, a.members]),
    ).toEqual([['Theirs', []]]);
  });
});
