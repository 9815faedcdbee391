// POST /accounts/import and POST /export against the real service: a batch
// is added whole or not at all, a retry under the same idempotency key adds
// nothing, an export holds the caller's own accounts with their keys only
// after a recent sign-in, and an export sealed as a backup, read back and
// imported by someone else gives the same codes and login details.
import { rmSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { runSql } from '../../scripts/lib/postgres';
import { readImportFile, writeEncryptedBackup } from '../../ui/enrolment/import';
import {
  call,
  draft,
  startStack,
  startVault,
  testsUsePostgres,
  uniqueEmail,
  type Answer,
  type Stack,
  type TestUser,
} from './harness';
import { claimsOf, unsignedToken } from './id-tokens';

let stack: Stack;
beforeAll(async () => {
  stack = await startStack();
}, 90_000);
afterAll(async () => {
  await stack?.stop();
});

type Options = { body?: unknown; rawBody?: string; headers?: Record<string, string> };
const as = (user: TestUser, method: string, path: string, options: Options = {}) =>
  call(stack.vault.origin, method, path, { token: user.token, ...options });
const newUser = (prefix: string) => stack.identity.createUser(uniqueEmail(prefix));
const importAs = (user: TestUser, body: unknown, key?: string) =>
  as(user, 'POST', '/accounts/import', {
    body,
    headers: key === undefined ? {} : { 'Idempotency-Key': key },
  });

const batchMessage = 'Import between 1 and 100 accounts at a time.';
const login = { username: 'octo', password: 'hunter2-ü', notes: 'recovery codes in the safe' };

/** Everything the user can see, to prove that a refused request changed nothing. */
async function snapshot(user: TestUser): Promise<unknown> {
  const [accounts, events] = await Promise.all([
    as(user, 'GET', '/accounts'),
    as(user, 'GET', '/events'),
  ]);
  return [accounts.body, events.body];
}

async function latestEvent(user: TestUser): Promise<Record<string, unknown>> {
  const events = await as(user, 'GET', '/events');
  return events.body[0];
}

/** A new Base32 setup key of 32 letters (20 bytes). */
function randomKey(): string {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
  return Array.from({ length: 32 }, () => alphabet[Math.floor(Math.random() * 32)]).join('');
}

/** The same user's token, as if they had signed in `minutes` ago (emulator tokens are unsigned). */
function signedInAgo(user: TestUser, minutes: number): string {
  const authTime = Math.floor(Date.now() / 1000) - minutes * 60;
  return unsignedToken({ ...claimsOf(user.token), auth_time: authTime });
}

describe('POST /accounts/import', () => {
  it('adds every account with its login details and records one event', async () => {
    const user = await newUser('importer');
    const answer = await importAs(user, {
      source: ' Aegis ',
      accounts: [
        draft({ name: 'GitHub', login: 'octo' }),
        { ...draft({ name: 'Mail', category: 'Personal' }), credentials: login },
      ],
    });
    expect(answer.status).toBe(201);
    expect(answer.body.imported).toBe(2);
    const listed = await as(user, 'GET', '/accounts');
    expect(answer.body.accounts).toEqual(listed.body);
    expect(listed.body.map((a: { name: string }) => a.name)).toEqual(['GitHub', 'Mail']);
    expect(listed.body.map((a: { hasCredentials: boolean }) => a.hasCredentials)).toEqual([
      false,
      true,
    ]);
    // No account view carries the setup key, so neither does the answer kept for retries.
    expect(answer.text).not.toContain('JBSWY3DPEHPK3PXP');
    expect(answer.text).not.toContain('"secret"');

    const [withoutDetails, withDetails] = listed.body as { id: string }[];
    expect(
      (await as(user, 'GET', `/accounts/${withoutDetails?.id}/credentials`)).body.credentials,
    ).toBeNull();
    expect((await as(user, 'GET', `/accounts/${withDetails?.id}/credentials`)).body).toEqual({
      credentials: login,
    });
    const events = await as(user, 'GET', '/events');
    expect(events.body).toHaveLength(1);
    expect(events.body[0]).toMatchObject({
      action: 'Imported 2 accounts',
      account: 'Aegis',
      actor: user.email,
    });
  });

  it.each([
    ['no source', {}],
    ['an empty source', { source: '' }],
    ['a blank source', { source: ' \t ' }],
  ])('names the event "Import" for %s, and counts one account', async (_case, source) => {
    const user = await newUser('unnamed');
    expect((await importAs(user, { ...source, accounts: [draft()] })).status).toBe(201);
    expect(await latestEvent(user)).toMatchObject({
      action: 'Imported 1 account',
      account: 'Import',
    });
  });

  it('takes exactly 100 accounts', async () => {
    const user = await newUser('hundred');
    const names = Array.from({ length: 100 }, (_, i) => `Account ${i}`);
    const answer = await importAs(user, { accounts: names.map((name) => draft({ name })) });
    expect(answer.status).toBe(201);
    expect(answer.body.imported).toBe(100);
    const listed = await as(user, 'GET', '/accounts');
    expect(listed.body.map((a: { name: string }) => a.name)).toEqual(names);
  });

  describe('refuses bad input whole and writes nothing', () => {
    let user: TestUser;
    let keptId: string;
    let before: unknown;
    beforeAll(async () => {
      user = await newUser('refused');
      keptId = (await importAs(user, { accounts: [draft({ name: 'Kept' })] })).body.accounts[0].id;
      before = await snapshot(user);
    });

    const valid = () => [draft({ name: 'One' }), draft({ name: 'Two' }), draft({ name: 'Three' })];
    it.each([
      ['no accounts field', {}],
      ['accounts that are not a list', { accounts: { 0: draft() } }],
      ['an empty list', { accounts: [] }],
      ['101 accounts', { accounts: Array.from({ length: 101 }, () => draft()) }],
    ])('%s: 400 bad-import', async (_case, body) => {
      const answer = await importAs(user, body);
      expect(answer.status).toBe(400);
      expect(answer.body).toEqual({ error: batchMessage, code: 'bad-import' });
      expect(await snapshot(user)).toEqual(before);
    });

    // Each bad draft is sent alone to POST /accounts (or its credentials to the
    // credentials request) as well: the import must refuse it in the same words.
    it.each([
      ['a bad setup key at the fourth place', 3, draft({ secret: 'JBSWY3DPEHPK3PX1' })],
      ['a missing name at the first place', 0, draft({ name: '' })],
      ['a name of 61 characters', 2, draft({ name: 'n'.repeat(61) })],
      ['a wrong category', 1, draft({ category: 'Home' })],
      ['unsupported code settings', 3, draft({ digits: 8 })],
    ])("%s: the single request's message, numbered", async (_case, index, bad) => {
      const single = await as(user, 'POST', '/accounts', { body: bad });
      expect(single.status).toBe(400);
      const accounts = valid();
      accounts.splice(index, 0, bad);
      const answer = await importAs(user, { source: 'Aegis', accounts });
      expect(answer.status).toBe(400);
      expect(answer.body).toEqual({
        error: `Account ${index + 1}: ${single.body.error}`,
        code: single.body.code,
        index,
      });
      expect(await snapshot(user)).toEqual(before);
    });

    it.each([
      ['a password of 1025 characters', { ...login, password: 'p'.repeat(1025) }],
      ['a numeric username', { ...login, username: 7 }],
      ['notes of 4001 characters', { ...login, notes: 'n'.repeat(4001) }],
    ])('login details with %s', async (_case, credentials) => {
      const single = await as(user, 'POST', `/accounts/${keptId}/credentials`, {
        body: credentials,
      });
      expect(single.status).toBe(400);
      const accounts = [...valid(), { ...draft(), credentials }];
      const answer = await importAs(user, { accounts });
      expect(answer.body).toEqual({
        error: `Account 4: ${single.body.error}`,
        code: single.body.code,
        index: 3,
      });
      expect(await snapshot(user)).toEqual(before);
    });

    it.each([
      ['an account that is not an object', ['GitHub'], 'invalid-body'],
      [
        'login details that are not an object',
        [{ ...draft(), credentials: 'x' }],
        'invalid-credentials',
      ],
    ])('%s', async (_case, accounts, code) => {
      const answer = await importAs(user, { accounts });
      expect(answer.status).toBe(400);
      expect(answer.body).toMatchObject({ code, index: 0 });
      expect(answer.body.error).toMatch(/^Account 1: /);
      expect(await snapshot(user)).toEqual(before);
    });

    it.each([
      ['a source of 61 characters', 's'.repeat(61)],
      ['a numeric source', 5],
    ])('%s', async (_case, source) => {
      const answer = await importAs(user, { source, accounts: valid() });
      expect(answer.status).toBe(400);
      expect(answer.body).toEqual({
        error: "Name the import's source in up to 60 characters.",
        code: 'invalid-source',
      });
      expect(await snapshot(user)).toEqual(before);
    });

    it.each([
      ['empty', ''],
      ['129 characters', 'k'.repeat(129)],
      ['a space', 'two words'],
      ['a dot', 'key.1'],
      ['a letter outside ASCII', 'schlüssel'],
    ])('an idempotency key with %s', async (_case, key) => {
      const answer = await importAs(user, { accounts: valid() }, key);
      expect(answer.status).toBe(400);
      expect(answer.body).toEqual({
        error: 'Use an idempotency key of 1 to 128 letters, digits, "-" or "_".',
        code: 'bad-idempotency-key',
      });
      expect(await snapshot(user)).toEqual(before);
    });
  });

  describe('with an idempotency key', () => {
    const body = (name: string) => ({ source: 'Aegis', accounts: [draft({ name }), draft()] });

    it('answers a retry as the first time and adds nothing more', async () => {
      const user = await newUser('retry');
      const key = `k-${'x'.repeat(124)}_`; // 128 characters
      const first = await importAs(user, body('Retried'), key);
      expect(first.status).toBe(201);
      const after = await snapshot(user);
      const retry = await importAs(user, body('Retried'), key);
      expect(retry.status).toBe(201);
      expect(retry.text).toBe(first.text);
      expect(await snapshot(user)).toEqual(after);
    });

    it('refuses the same key with other accounts', async () => {
      const user = await newUser('reused');
      expect((await importAs(user, body('First'), 'key-1')).status).toBe(201);
      const after = await snapshot(user);
      const other = await importAs(user, body('Second'), 'key-1');
      expect(other.status).toBe(409);
      expect(other.body).toEqual({
        error: 'This import was already sent with different accounts.',
        code: 'idempotency-key-reused',
      });
      expect(await snapshot(user)).toEqual(after);
      // The same accounts under another key are a new import.
      expect((await importAs(user, body('First'), 'key-2')).status).toBe(201);
      expect((await as(user, 'GET', '/accounts')).body).toHaveLength(4);
    });

    it("keeps one person's keys apart from another's", async () => {
      const [alice, bob] = await Promise.all([newUser('alice'), newUser('bob')]);
      const fromAlice = await importAs(alice, body('Alice’s'), 'shared-key');
      const fromBob = await importAs(bob, body('Bob’s'), 'shared-key');
      expect([fromAlice.status, fromBob.status]).toEqual([201, 201]);
      expect(fromBob.body.accounts.map((a: { owner: string }) => a.owner)).toEqual([
        bob.email,
        bob.email,
      ]);
      expect((await as(bob, 'GET', '/accounts')).body).toHaveLength(2);
    });

    it('adds once when the same request arrives twice at the same moment', async () => {
      const user = await newUser('twice');
      const answers = await Promise.all(
        [0, 1, 2, 3].map(() => importAs(user, body('Concurrent'), 'at-once')),
      );
      expect(answers.map((answer) => answer.status)).toEqual([201, 201, 201, 201]);
      expect(new Set(answers.map((answer) => answer.text)).size).toBe(1);
      expect((await as(user, 'GET', '/accounts')).body).toHaveLength(2);
      const events = await as(user, 'GET', '/events');
      expect(events.body).toHaveLength(1);
    });
  });
});

describe('POST /export', () => {
  it("gives the caller's own accounts with keys and login details, never shared ones", async () => {
    const [owner, friend] = await Promise.all([newUser('exporter'), newUser('friend')]);
    const added = [];
    for (const fields of [
      { name: 'GitHub', login: 'octo', secret: 'jbsw y3dp-ehpk 3pxp' },
      { name: 'Mail', login: 'me@example.com', secret: 'GEZDGNBVGY3TQOJQ', category: 'Personal' },
      { name: 'Bank', login: 'acct-7', secret: 'MFRGGZDFMZTWQ2LK' },
    ]) {
      added.push(await as(owner, 'POST', '/accounts', { body: draft(fields) }));
    }
    await as(owner, 'POST', `/accounts/${added[1]?.body.id}/credentials`, { body: login });
    // The friend's account, shared with the owner with its login details.
    const friends = await as(friend, 'POST', '/accounts', { body: draft({ name: 'Shared' }) });
    await as(friend, 'POST', `/accounts/${friends.body.id}/credentials`, { body: login });
    await as(friend, 'POST', `/accounts/${friends.body.id}/grants`, {
      body: { email: owner.email, access: 'both' },
    });
    expect((await as(owner, 'GET', '/accounts')).body).toHaveLength(4);

    const exported = await as(owner, 'POST', '/export', { body: {} });
    expect(exported.status).toBe(200);
    expect(exported.headers.get('cache-control')).toBe('no-store');
    expect(exported.body).toEqual({
      accounts: [
        { name: 'GitHub', login: 'octo', secret: 'JBSWY3DPEHPK3PXP', category: 'Work' },
        {
          name: 'Mail',
          login: 'me@example.com',
          secret: 'GEZDGNBVGY3TQOJQ',
          category: 'Personal',
          credentials: login,
        },
        { name: 'Bank', login: 'acct-7', secret: 'MFRGGZDFMZTWQ2LK', category: 'Work' },
      ],
    });
    expect(await latestEvent(owner)).toMatchObject({
      action: 'Exported 3 accounts',
      account: 'Your vault',
      actor: owner.email,
    });
    // The friend sees the owner's export nowhere; their own export holds their own account.
    expect((await latestEvent(friend)).action).not.toMatch(/^Exported/);
    const theirs = await as(friend, 'POST', '/export');
    expect(theirs.body.accounts.map((a: { name: string }) => a.name)).toEqual(['Shared']);
  });

  it.each([
    [0, 'Exported 0 accounts'],
    [1, 'Exported 1 account'],
  ])('counts %i accounts in its event', async (count, action) => {
    const user = await newUser('counted');
    if (count > 0) await as(user, 'POST', '/accounts', { body: draft() });
    const exported = await as(user, 'POST', '/export');
    expect(exported.body.accounts).toHaveLength(count);
    expect(await latestEvent(user)).toMatchObject({ action, account: 'Your vault' });
  });

  it('needs a sign-in of the last five minutes', async () => {
    const user = await newUser('stale');
    // Sign-ins from before a user existed count as revoked; this one existed ten minutes ago.
    await stack.identity.update(user.uid, {
      validSince: String(Math.floor(Date.now() / 1000) - 600),
    });
    await as(user, 'POST', '/accounts', { body: draft() });
    const before = await snapshot(user);
    const stale = await call(stack.vault.origin, 'POST', '/export', {
      token: signedInAgo(user, 6),
    });
    expect(stale.status).toBe(401);
    expect(stale.body).toEqual({
      error: 'Confirm your password to export your accounts.',
      code: 'recent-sign-in-required',
    });
    expect(stale.text).not.toContain('JBSWY3DPEHPK3PXP');
    expect(await snapshot(user)).toEqual(before);
    // The same stale token still serves everything else.
    expect(
      (await call(stack.vault.origin, 'GET', '/accounts', { token: signedInAgo(user, 6) })).status,
    ).toBe(200);
    const recent = await call(stack.vault.origin, 'POST', '/export', {
      token: signedInAgo(user, 4),
    });
    expect(recent.status).toBe(200);
  });
});

/** "name|login" → code of each account the user lists, and the window they belong to. */
async function codes(user: TestUser): Promise<{ byAccount: Map<string, string>; ends: number[] }> {
  const listed = await as(user, 'GET', '/accounts?includeCodes=true');
  const accounts = listed.body as {
    name: string;
    login: string;
    code: string;
    expiresAt: number;
  }[];
  return {
    byAccount: new Map(accounts.map((a) => [`${a.name}|${a.login}`, a.code])),
    ends: accounts.map((a) => a.expiresAt),
  };
}

it("round trip: one person's export, sealed as a backup and imported by another, gives the same codes and login details", async () => {
  const [alice, bob] = await Promise.all([newUser('alice-trip'), newUser('bob-trip')]);
  const added: Answer[] = [];
  for (const name of ['Forge', 'Mailbox', 'Cloud']) {
    added.push(
      await as(alice, 'POST', '/accounts', {
        body: draft({ name, login: `${name.toLowerCase()}@example.com`, secret: randomKey() }),
      }),
    );
  }
  await as(alice, 'POST', `/accounts/${added[1]?.body.id}/credentials`, { body: login });
  const exported = await as(alice, 'POST', '/export');
  expect(exported.status).toBe(200);

  const password = 'correct horse battery staple';
  const file = await writeEncryptedBackup(exported.body.accounts, password);
  const batch = await readImportFile('backup.json', new TextEncoder().encode(file), password);
  const ready = batch.entries.filter((entry) => entry.status === 'ready');
  expect(ready).toHaveLength(3);
  const imported = await importAs(bob, {
    source: batch.source,
    accounts: ready.map(({ name, login: entryLogin, secret, category, credentials }) => ({
      name,
      login: entryLogin,
      secret,
      category,
      ...(credentials ? { credentials } : {}),
    })),
  });
  expect(imported.status).toBe(201);
  expect(imported.body.imported).toBe(3);

  // Both lists at the same moment; a 30-second window may turn between them, then once more.
  let [fromAlice, fromBob] = await Promise.all([codes(alice), codes(bob)]);
  if (new Set([...fromAlice.ends, ...fromBob.ends]).size > 1) {
    [fromAlice, fromBob] = await Promise.all([codes(alice), codes(bob)]);
  }
  expect(fromAlice.byAccount.size).toBe(3);
  expect(fromBob.byAccount).toEqual(fromAlice.byAccount);

  const bobs = (await as(bob, 'GET', '/accounts')).body as { id: string; name: string }[];
  const mailbox = bobs.find((account) => account.name === 'Mailbox');
  const details = await as(bob, 'GET', `/accounts/${mailbox?.id}/credentials`);
  const alices = await as(alice, 'GET', `/accounts/${added[1]?.body.id}/credentials`);
  expect(details.body).toEqual(alices.body);
  expect(details.body.credentials).toEqual(login);
  expect(await latestEvent(bob)).toMatchObject({
    action: 'Imported 3 accounts',
    account: batch.source,
  });
}, 30_000);

it('writes no setup key, login detail or idempotency key to its log', async () => {
  const user = await newUser('logged');
  await importAs(
    user,
    { accounts: [{ ...draft({ secret: 'KRSXG5CTMVRXEZLU' }), credentials: login }] },
    'log-check-key',
  );
  await as(user, 'POST', '/export');
  const log = stack.vault.output();
  expect(log).toContain('route=/api/export');
  for (const secret of ['KRSXG5CTMVRXEZLU', login.password, login.notes, 'log-check-key']) {
    expect(log).not.toContain(secret);
  }
});

describe.runIf(testsUsePostgres())('on PostgreSQL', () => {
  it('gives a database from before imports the receipts table when it opens', async () => {
    const emulatorOrigin = stack.identity.emulator.origin;
    const first = await startVault({ emulatorOrigin });
    try {
      await first.stop();
      const database = String(first.database);
      // Back to the first schema: every later step undone, newest first.
      await runSql(
        database,
        [
          'DROP INDEX grants_by_end; ALTER TABLE grants DROP COLUMN expires_at',
          'DROP INDEX events_by_folds; DROP INDEX events_by_actor_account',
          'ALTER TABLE events DROP COLUMN account_id, DROP COLUMN count, DROP COLUMN folds, ' +
            'DROP COLUMN removed_count, DROP COLUMN removed_digest, DROP COLUMN previous, ' +
            'DROP COLUMN hash, DROP COLUMN purged_by',
          "DELETE FROM meta WHERE name LIKE 'event-chain-%'",
          'DROP TABLE import_receipts; DELETE FROM schema_version WHERE version >= 2',
        ].join('; '),
      );
      const again = await startVault({ emulatorOrigin, dataDir: first.dataDir });
      try {
        const user = await newUser('migrated');
        const answer = await call(again.origin, 'POST', '/accounts/import', {
          token: user.token,
          body: { accounts: [draft()] },
          headers: { 'Idempotency-Key': 'after-migration' },
        });
        expect(answer.status).toBe(201);
        expect((await runSql(database, 'SELECT MAX(version) FROM schema_version')).trim()).toBe(
          '4',
        );
      } finally {
        await again.stop();
      }
    } finally {
      rmSync(first.dataDir, { recursive: true, force: true });
    }
  });

  it("removes a person's import receipts with their account", async () => {
    const user = await newUser('leaving');
    expect((await importAs(user, { accounts: [draft()] }, 'before-leaving')).status).toBe(201);
    const database = String(stack.vault.database);
    const count = async () =>
      (
        await runSql(database, `SELECT COUNT(*) FROM import_receipts WHERE uid = '${user.uid}'`)
      ).trim();
    expect(await count()).toBe('1');
    expect((await as(user, 'DELETE', '/auth/account')).status).toBe(200);
    expect(await count()).toBe('0');
  });
});
