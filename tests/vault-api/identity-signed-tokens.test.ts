// The service as released (no emulator) against a stand-in for the identity
// provider whose tokens are signed: tokens are verified in process, so
// forgeries and bad claims get 401 without a single lookup; only validly
// signed tokens are looked up; the provider's keys are fetched lazily,
// refreshed for a new key id at most once a minute and kept through a failed
// refresh; a user looked up recently keeps working through an outage; and no
// amount of junk from one address keeps a valid token out.
import { rmSync } from 'node:fs';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { call, draft, startVault, type TestUser, type VaultProcess } from './harness';
import { idTokenClaims, unsignedToken } from './id-tokens';
import { SigningIdentity, type Outage, type SigningKey } from './signing-identity';

let provider: SigningIdentity;
let stranger: SigningKey;
let vault: VaultProcess;
const started: VaultProcess[] = [];

/** The released service pointed at the stand-in, with `args` added. */
async function released(args: string[] = []): Promise<VaultProcess> {
  const service = await startVault({
    emulatorOrigin: undefined,
    args: [...provider.vaultArgs(), ...args],
  });
  started.push(service);
  return service;
}

beforeAll(async () => {
  provider = await SigningIdentity.start();
  // A key the provider never publishes: what a forger holds.
  stranger = await provider.makeKey();
  vault = await released();
}, 30_000);
afterAll(async () => {
  for (const service of started) {
    await service.stop();
    rmSync(service.dataDir, { recursive: true, force: true });
  }
  await provider?.stop();
});
beforeEach(() => {
  provider.certificatesOutage = 'none';
  provider.lookupOutage = 'none';
});

const me = (token: string, on: VaultProcess = vault) =>
  call(on.origin, 'GET', '/auth/me', { token });
const unauthenticated = { code: 'unauthenticated', error: 'Sign in again to continue.' };
const unavailable = {
  code: 'identity-unavailable',
  error: 'The sign-in service is unavailable. Try again later.',
};
const now = () => Math.floor(Date.now() / 1000);

it('accepts a validly signed token after one lookup, and keeps the lookup for the cache time', async () => {
  const user = provider.user();
  const asked = provider.lookups;
  const answer = await me(user.token);
  expect(answer.status).toBe(200);
  expect(answer.body).toEqual({ uid: user.uid, email: user.email, emailVerified: true });
  expect(
    (await call(vault.origin, 'POST', '/accounts', { token: user.token, body: draft() })).status,
  ).toBe(201);
  // Another token of the same user, as after a refresh, is covered by the same lookup.
  expect((await me(provider.token(user.uid, { changes: { iat: now() - 5 } }))).status).toBe(200);
  expect(provider.lookups).toBe(asked + 1);
});

describe('tokens refused in process', () => {
  it.each<[string, (user: TestUser) => string]>([
    ['not a JWT', () => 'abc.def'],
    ['unsigned, as the emulator issues them', (user) => unsignedToken(idTokenClaims(user.uid))],
    ['signed HS256', (user) => provider.token(user.uid, { header: { alg: 'HS256' } })],
    ['without a key id', (user) => provider.token(user.uid, { header: { kid: undefined } })],
    ['for another project', (user) => provider.token(user.uid, { changes: { aud: 'other' } })],
    [
      'from another issuer',
      (user) =>
        provider.token(user.uid, { changes: { iss: 'https://securetoken.google.com/other' } }),
    ],
    [
      'issued in two minutes',
      (user) => provider.token(user.uid, { changes: { iat: now() + 120 } }),
    ],
    [
      'signed in in two minutes',
      (user) => provider.token(user.uid, { changes: { auth_time: now() + 120 } }),
    ],
    ['expired', (user) => provider.token(user.uid, { changes: { exp: now() - 1 } })],
    ['with an empty subject', (user) => provider.token(user.uid, { changes: { sub: '' } })],
    [
      'with a subject of 129 characters',
      (user) => provider.token(user.uid, { changes: { sub: 'u'.repeat(129) } }),
    ],
    ['with an expiry as text', (user) => provider.token(user.uid, { changes: { exp: '2e9' } })],
    [
      "signed with another key under a published key's id",
      (user) =>
        provider.token(user.uid, { key: stranger, header: { kid: provider.published[0]?.id } }),
    ],
    [
      'whose claims were changed after signing',
      (user) => {
        const [header, , signature] = provider.token(user.uid).split('.');
        const [, payload] = provider.token('someone-else').split('.');
        return `${header}.${payload}.${signature}`;
      },
    ],
    ['without a signature', (user) => provider.token(user.uid, { signature: () => '' })],
    [
      'with a signature of zeros',
      (user) =>
        provider.token(user.uid, {
          signature: () => Buffer.alloc(256).toString('base64url'),
        }),
    ],
  ])('%s: 401 without asking the provider', async (_case, forge) => {
    const user = provider.user();
    const asked = provider.lookups;
    const answer = await me(forge(user));
    expect(answer.status).toBe(401);
    expect(answer.body).toEqual(unauthenticated);
    expect(provider.lookups).toBe(asked);
  });
});

it("refuses a token signed in before the user's sign-ins were revoked", async () => {
  const user = provider.user();
  provider.revoke(user, now() - 60);
  const before = provider.token(user.uid, { changes: { auth_time: now() - 120 } });
  expect((await me(before)).status).toBe(401);
  // A sign-in since then is fine, judged by the same lookup.
  const asked = provider.lookups;
  expect((await me(provider.token(user.uid))).status).toBe(200);
  expect(provider.lookups).toBe(asked);
});

it('refuses a deleted user at once, without waiting for the kept lookup to expire', async () => {
  const user = provider.user();
  expect((await me(user.token)).status).toBe(200);
  const deleted = await call(vault.origin, 'DELETE', '/auth/account', { token: user.token });
  expect(deleted.status).toBe(200);
  expect((await me(user.token)).status).toBe(401);
});

it('lets a valid token in after a flood of junk from the same address, none of it looked up', async () => {
  const victim = provider.user('victim');
  const junk = [
    (i: number) => `junk.${i}`,
    () => unsignedToken(idTokenClaims(victim.uid)),
    () => provider.token(victim.uid, { key: stranger, header: { kid: provider.published[0]?.id } }),
    (i: number) => provider.token(victim.uid, { header: { kid: `made-up-${i}` } }),
    () => provider.token(victim.uid, { changes: { aud: 'other' } }),
  ];
  const asked = provider.lookups;
  const statuses = new Set<number>();
  for (let round = 0; round < 20; round += 1) {
    const answers = await Promise.all(
      Array.from({ length: 25 }, (_, i) => me(junk[i % junk.length]?.(round * 25 + i) ?? '')),
    );
    for (const answer of answers) statuses.add(answer.status);
  }
  expect([...statuses]).toEqual([401]);
  expect(provider.lookups).toBe(asked);

  const user = provider.user('after-the-flood');
  expect((await me(user.token)).status).toBe(200);
  expect((await me(victim.token)).status).toBe(200);
  expect(provider.lookups).toBe(asked + 2);
});

describe('an outage of the provider', () => {
  // Lookups kept for a second: the outage is met by a lookup, not by the cache.
  let brief: VaultProcess;
  beforeAll(async () => {
    brief = await released(['--token-cache-seconds', '1']);
  }, 30_000);
  const pastTheCache = () => new Promise((resolve) => setTimeout(resolve, 1_100));

  it.each<Outage>(['unavailable', 'dropped'])(
    '(%s): a user looked up recently keeps working, anyone else gets 503 until it ends',
    async (outage) => {
      const [recent, newcomer] = [provider.user('recent'), provider.user('newcomer')];
      expect((await me(recent.token, brief)).status).toBe(200);
      await pastTheCache();

      provider.lookupOutage = outage;
      const asked = provider.lookups;
      expect((await me(recent.token, brief)).status).toBe(200);
      expect((await me(provider.token(recent.uid), brief)).status).toBe(200);
      const refused = await me(newcomer.token, brief);
      expect(refused.status).toBe(503);
      expect(refused.body).toEqual(unavailable);
      // Each was asked about: the outage is not remembered.
      expect(provider.lookups).toBe(asked + 3);

      provider.lookupOutage = 'none';
      expect((await me(newcomer.token, brief)).status).toBe(200);
    },
  );

  it('refuses a disabled user within the cache time, outage or not', async () => {
    const user = provider.user();
    expect((await me(user.token, brief)).status).toBe(200);
    provider.disable(user);
    await pastTheCache();
    expect((await me(user.token, brief)).status).toBe(401);
    // The refusal is kept for the cache time; after it, an outage is no way back in.
    provider.lookupOutage = 'unavailable';
    expect((await me(user.token, brief)).status).toBe(401);
    await pastTheCache();
    expect((await me(user.token, brief)).status).toBe(503);
  });
});

// Each starts a service of its own: what it remembers of the keys is what is tested.
describe("the provider's keys", () => {
  it('are fetched only when first needed, so the service starts while they cannot be', async () => {
    provider.certificatesOutage = 'unavailable';
    const fetched = provider.certificateFetches;
    const fresh = await released();
    expect(provider.certificateFetches).toBe(fetched);
    const user = provider.user();
    const refused = await me(user.token, fresh);
    expect(refused.status).toBe(503);
    expect(refused.body).toEqual(unavailable);
    expect(provider.certificateFetches).toBe(fetched + 1);

    provider.certificatesOutage = 'none';
    await new Promise((resolve) => setTimeout(resolve, 1_100));
    expect((await me(user.token, fresh)).status).toBe(200);
  });

  it('pick up a rotated key with one refresh, and no more for made-up key ids within the minute', async () => {
    const fresh = await released();
    expect((await me(provider.user().token, fresh)).status).toBe(200);
    const fetched = provider.certificateFetches;

    await provider.rotate();
    expect((await me(provider.user().token, fresh)).status).toBe(200);
    expect(provider.certificateFetches).toBe(fetched + 1);

    const user = provider.user();
    for (const kid of ['made-up-1', 'made-up-2', 'made-up-3']) {
      expect((await me(provider.token(user.uid, { header: { kid } }), fresh)).status).toBe(401);
    }
    expect(provider.certificateFetches).toBe(fetched + 1);
  });

  it('are kept when a refresh fails, and a new key is not refused meanwhile', async () => {
    const fresh = await released();
    const user = provider.user();
    expect((await me(user.token, fresh)).status).toBe(200);

    provider.certificatesOutage = 'unavailable';
    const rotated = await provider.rotate();
    const fetched = provider.certificateFetches;
    const newKey = provider.token(provider.user().uid);
    const answer = await me(newKey, fresh);
    expect(answer.status).toBe(503);
    expect(answer.body).toEqual(unavailable);
    expect(provider.certificateFetches).toBe(fetched + 1);
    // The keys held still serve, and the failed refresh is not retried for a minute.
    const older = provider.published.find((key) => key.id !== rotated);
    expect((await me(provider.token(user.uid, { key: older }), fresh)).status).toBe(200);
    expect((await me(newKey, fresh)).status).toBe(503);
    expect(provider.certificateFetches).toBe(fetched + 1);
  });
});
