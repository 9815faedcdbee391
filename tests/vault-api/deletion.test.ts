// Deleting one's account against a scripted identity provider: the provider's
// call holds no other writer, only a refusal that keeps the sign-in keeps the
// vault data, a purge cut short by a crash is finished at the next start, and
// the events about other owners' accounts stay theirs.
import { rmSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { call, draft, startVault, type TestUser, type VaultProcess } from './harness';
import { ScriptedIdentity } from './scripted-identity';

let identity: ScriptedIdentity;
let vault: VaultProcess;
beforeAll(async () => {
  identity = await ScriptedIdentity.start();
  vault = await startVault({ emulatorOrigin: identity.origin });
}, 30_000);
afterAll(async () => {
  await vault?.stop();
  if (vault) rmSync(vault.dataDir, { recursive: true, force: true });
  await identity?.stop();
});

const as = (origin: string, user: TestUser, method: string, path: string, body?: unknown) =>
  call(origin, method, path, { token: user.token, body });

/** A leaver and a friend who each share one account with the other. */
async function leaverAndFriend(origin: string) {
  const [leaver, friend] = [identity.user('leaver'), identity.user('friend')];
  const leavers = await as(origin, leaver, 'POST', '/accounts', draft({ name: 'Leaver’s' }));
  const friends = await as(origin, friend, 'POST', '/accounts', draft({ name: 'Friend’s' }));
  expect([leavers.status, friends.status]).toEqual([201, 201]);
  const shared = await Promise.all([
    as(origin, leaver, 'POST', `/accounts/${leavers.body.id}/grants`, {
      email: friend.email,
      access: 'tokens',
    }),
    as(origin, friend, 'POST', `/accounts/${friends.body.id}/grants`, {
      email: leaver.email,
      access: 'tokens',
    }),
  ]);
  expect(shared.map((answer) => answer.status)).toEqual([200, 200]);
  return { leaver, friend, leavers: String(leavers.body.id), friends: String(friends.body.id) };
}

async function accountNames(origin: string, user: TestUser): Promise<string[]> {
  const listed = await as(origin, user, 'GET', '/accounts');
  expect(listed.status).toBe(200);
  return (listed.body as { name: string }[]).map((account) => account.name).sort();
}

it("holds no other writer during the provider's delete, and hides the leaver's data meanwhile", async () => {
  const { leaver, friend } = await leaverAndFriend(vault.origin);
  const other = identity.user('other');
  const delayMs = 3_000;
  identity.onDelete(leaver, { delayMs });

  const started = performance.now();
  const deleting = as(vault.origin, leaver, 'DELETE', '/auth/account').then((answer) => ({
    answer,
    ms: performance.now() - started,
  }));
  await identity.deleteAsked(leaver);

  const writeStarted = performance.now();
  const added = await as(vault.origin, other, 'POST', '/accounts', draft({ name: 'Other’s' }));
  const writeMs = performance.now() - writeStarted;
  // While the provider works, the leaver has nothing and their shared account is gone.
  expect(await accountNames(vault.origin, leaver)).toEqual([]);
  expect((await as(vault.origin, leaver, 'GET', '/events')).body).toEqual([]);
  expect(await accountNames(vault.origin, friend)).toEqual(['Friend’s']);

  const deleted = await deleting;
  console.log(
    `another user's write during a ${delayMs} ms provider delete took ${writeMs.toFixed(0)} ms; ` +
      `the delete was answered after ${deleted.ms.toFixed(0)} ms`,
  );
  expect(added.status).toBe(201);
  expect(deleted.answer.status).toBe(200);
  expect(deleted.ms).toBeGreaterThanOrEqual(delayMs - 50);
  expect(writeMs).toBeLessThan(1_000);
  expect(identity.exists(leaver)).toBe(false);
  expect(await accountNames(vault.origin, friend)).toEqual(['Friend’s']);
});

describe("the provider's answer to the delete", () => {
  it.each([
    { provider: 'deletes the sign-in', script: {}, status: 200, code: undefined, kept: false },
    {
      provider: 'asks for a recent sign-in',
      script: { error: 'CREDENTIAL_TOO_OLD_LOGIN_AGAIN' },
      status: 403,
      code: 'recent-login-required',
      kept: true,
    },
    {
      provider: 'refuses the token',
      script: { error: 'INVALID_ID_TOKEN' },
      status: 401,
      code: 'unauthenticated',
      kept: true,
    },
    // The sign-in is gone already, so the data must not outlive it.
    {
      provider: 'no longer knows the user',
      script: { error: 'USER_NOT_FOUND' },
      status: 401,
      code: 'unauthenticated',
      kept: false,
    },
    // The answer is lost: the sign-in may be gone, and its owner asked for the data to go.
    {
      provider: 'fails',
      script: { error: 'INTERNAL', status: 500 },
      status: 503,
      code: 'identity-unavailable',
      kept: false,
    },
  ])(
    'when it $provider: $status, and the vault data is kept only if the sign-in surely is ($kept)',
    async ({ script, status, code, kept }) => {
      const { leaver, friend } = await leaverAndFriend(vault.origin);
      identity.onDelete(leaver, script);
      const answer = await as(vault.origin, leaver, 'DELETE', '/auth/account');
      expect(answer.status).toBe(status);
      if (code) expect(answer.body.code).toBe(code);
      expect(await accountNames(vault.origin, friend)).toEqual(
        kept ? ['Friend’s', 'Leaver’s'] : ['Friend’s'],
      );
      const friendsAccount = (await as(vault.origin, friend, 'GET', '/accounts')).body.find(
        (account: { name: string }) => account.name === 'Friend’s',
      );
      expect(friendsAccount.members).toEqual(kept ? [leaver.email] : []);
      if (kept) expect(await accountNames(vault.origin, leaver)).toEqual(['Friend’s', 'Leaver’s']);
    },
  );
});

it("keeps the events about other owners' accounts when their actor leaves", async () => {
  const { leaver, friend, leavers, friends } = await leaverAndFriend(vault.origin);
  expect((await as(vault.origin, leaver, 'POST', `/accounts/${friends}/copied`)).status).toBe(200);
  expect((await as(vault.origin, friend, 'POST', `/accounts/${leavers}/copied`)).status).toBe(200);

  expect((await as(vault.origin, leaver, 'DELETE', '/auth/account')).status).toBe(200);

  const events = (await as(vault.origin, friend, 'GET', '/events')).body as {
    account: string;
    actor: string;
    action: string;
  }[];
  // The friend's history of their own account keeps what the leaver did there;
  // what happened on the leaver's accounts went with them.
  expect(events).toContainEqual(
    expect.objectContaining({ account: 'Friend’s', actor: leaver.email, action: 'Copied a code' }),
  );
  expect(events.filter((event) => event.account === 'Leaver’s')).toEqual([]);
});

it('finishes at the next start a purge that a crash cut short', async () => {
  const first = await startVault({ emulatorOrigin: identity.origin });
  const { dataDir } = first;
  try {
    const { leaver, friend } = await leaverAndFriend(first.origin);
    identity.onDelete(leaver, { delayMs: 60_000 });
    const deleting = as(first.origin, leaver, 'DELETE', '/auth/account').catch(() => undefined);
    // The mark is committed and the provider is at work: the moment to crash.
    await identity.deleteAsked(leaver);
    await first.kill();
    await deleting;

    const second = await startVault({ emulatorOrigin: identity.origin, dataDir });
    try {
      // The provider never deleted the sign-in, so the leaver can still ask.
      expect(await accountNames(second.origin, leaver)).toEqual([]);
      expect(await accountNames(second.origin, friend)).toEqual(['Friend’s']);
      const friendsAccount = (await as(second.origin, friend, 'GET', '/accounts')).body[0];
      expect(friendsAccount.members).toEqual([]);
    } finally {
      await second.kill();
    }
  } finally {
    await first.kill();
    rmSync(dataDir, { recursive: true, force: true });
  }
});
