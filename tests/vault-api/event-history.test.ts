// The activity history against the real service: copies folded into one
// event with a count, pages of events, the limits on accounts and members,
// and the hash chain, which verify-events and GET /events/verification find
// intact, and which every edit made in the database file breaks.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  call,
  draft,
  startStack,
  testsUsePostgres,
  uniqueEmail,
  vaultCommand,
  type Stack,
  type TestUser,
} from './harness';

let stack: Stack;
let owner: TestUser;
let member: TestUser;
const as = (user: TestUser, method: string, path: string, body?: unknown) =>
  call(stack.vault.origin, method, path, { token: user.token, body });

beforeAll(async () => {
  stack = await startStack(['--max-accounts', '3']);
  [owner, member] = await Promise.all([
    stack.identity.createUser(uniqueEmail('owner')),
    stack.identity.createUser(uniqueEmail('member')),
  ]);
}, 90_000);
afterAll(async () => {
  await stack?.stop();
});

/** The vault's own verdict on its database, as an operator runs it. */
function verifyEvents(dataDir: string) {
  return vaultCommand([
    'verify-events',
    ...(stack.vault.database ? ['--database', stack.vault.database] : ['--data', dataDir]),
  ]);
}

let shared = '';
async function sharedAccount(): Promise<string> {
  if (shared) return shared;
  const added = await as(owner, 'POST', '/accounts', draft({ name: 'Shared' }));
  expect(added.status).toBe(201);
  shared = String(added.body.id);
  const granted = await as(owner, 'POST', `/accounts/${shared}/grants`, {
    email: member.email,
    access: 'tokens',
  });
  expect(granted.status).toBe(200);
  return shared;
}

describe('copies', () => {
  it('folds one person’s copies of one account into one event with a count', async () => {
    const id = await sharedAccount();
    for (const user of [member, member, owner, member])
      expect((await as(user, 'POST', `/accounts/${id}/copied`)).status).toBe(200);
    const events = (await as(owner, 'GET', '/events')).body as {
      action: string;
      actor: string;
      count: number;
    }[];
    const copies = events.filter((event) => event.action.startsWith('Copied'));
    expect(copies.map(({ action, actor, count }) => ({ action, actor, count }))).toEqual([
      { action: 'Copied code ×3', actor: member.email, count: 3 },
      { action: 'Copied a code', actor: owner.email, count: 1 },
    ]);
    expect((await as(member, 'GET', '/events')).body[0].action).toBe('Copied code ×3');
  });
});

describe('pages of events', () => {
  it('gives the events before a given one, as many as asked', async () => {
    const all = (await as(owner, 'GET', '/events')).body as { id: string }[];
    expect(all.length).toBeGreaterThanOrEqual(3);
    const first = await as(owner, 'GET', '/events?limit=2');
    expect(first.body.map((event: { id: string }) => event.id)).toEqual(
      all.slice(0, 2).map((event) => event.id),
    );
    const next = await as(owner, 'GET', `/events?before=${all[1]?.id}&limit=200`);
    expect(next.body.map((event: { id: string }) => event.id)).toEqual(
      all.slice(2).map((event) => event.id),
    );
  });

  it('refuses a limit that is not a whole number from 1 to 200', async () => {
    for (const limit of ['0', '201', 'ten', '-1', '2.5']) {
      const refused = await as(owner, 'GET', `/events?limit=${limit}`);
      expect(refused.status, limit).toBe(400);
      expect(refused.body).toEqual({
        error: 'Ask for 1 to 200 events at a time.',
        code: 'invalid-limit',
      });
    }
  });
});

describe('limits', () => {
  it('stops a person at --max-accounts own accounts, one by one or by import', async () => {
    const person = await stack.identity.createUser(uniqueEmail('collector'));
    const add = (name: string) => as(person, 'POST', '/accounts', draft({ name }));
    for (const name of ['One', 'Two']) expect((await add(name)).status).toBe(201);
    const imported = await as(person, 'POST', '/accounts/import', {
      source: 'Backup',
      accounts: [draft({ name: 'Three' }), draft({ name: 'Four' })],
    });
    const full = {
      error: 'You can keep up to 3 accounts. Remove one to make room.',
      code: 'limit-reached',
    };
    expect(imported.status).toBe(409);
    expect(imported.body).toEqual(full);
    expect((await add('Three')).status).toBe(201);
    const refused = await add('Four');
    expect(refused.status).toBe(409);
    expect(refused.body).toEqual(full);
  });

  it('shares one account with 50 people at most, while levels still change', async () => {
    const person = await stack.identity.createUser(uniqueEmail('sharer'));
    const added = await as(person, 'POST', '/accounts', draft({ name: 'Team' }));
    const grants = `/accounts/${added.body.id}/grants`;
    for (let i = 0; i < 50; i += 1) {
      const granted = await as(person, 'POST', grants, {
        email: `member${i}@example.com`,
        access: 'tokens',
      });
      expect(granted.status).toBe(200);
    }
    const refused = await as(person, 'POST', grants, {
      email: 'one-more@example.com',
      access: 'tokens',
    });
    expect(refused.status).toBe(409);
    expect(refused.body).toEqual({
      error: 'An account can be shared with up to 50 people. Remove someone to make room.',
      code: 'limit-reached',
    });
    // Changing a member's level adds nobody.
    await as(person, 'POST', `/accounts/${added.body.id}/credentials`, {
      username: 'u',
      password: 'p',
      notes: '',
    });
    const changed = await as(person, 'POST', grants, {
      email: 'member0@example.com',
      access: 'both',
    });
    expect(changed.status).toBe(200);
  });
});

describe('the hash chain', () => {
  it('is intact, by verify-events and by GET /events/verification', async () => {
    await sharedAccount();
    const checked = await verifyEvents(stack.vault.dataDir);
    expect(checked.code, checked.stderr).toBe(0);
    expect(checked.stdout).toMatch(/^intact: \d+ events\n$/);
    const answer = await as(member, 'GET', '/events/verification');
    expect(answer.status).toBe(200);
    const mine = (await as(member, 'GET', '/events?limit=200')).body.length;
    // The member's own events only: the answer tells nothing of anyone else's.
    expect(answer.body).toEqual({ intact: true, events: mine });
  });

  it('stays intact when a person is deleted: their events are emptied, not cut out', async () => {
    const leaver = await stack.identity.createUser(uniqueEmail('leaver'));
    const added = await as(leaver, 'POST', '/accounts', draft({ name: 'Leaving' }));
    await as(leaver, 'POST', `/accounts/${added.body.id}/grants`, {
      email: member.email,
      access: 'tokens',
    });
    await as(member, 'POST', `/accounts/${added.body.id}/copied`);
    const id = await sharedAccount();
    await as(leaver, 'POST', `/accounts/${id}/copied`).catch(() => undefined);
    expect((await as(leaver, 'DELETE', '/auth/account')).status).toBe(200);
    const checked = await verifyEvents(stack.vault.dataDir);
    expect(checked.code, checked.stdout + checked.stderr).toBe(0);
    expect((await as(member, 'GET', '/events/verification')).body.intact).toBe(true);
    const memberEvents = (await as(member, 'GET', '/events?limit=200')).body as {
      account: string;
    }[];
    expect(memberEvents.some((event) => event.account === 'Leaving')).toBe(false);
  });

  describe.skipIf(testsUsePostgres())('edited in the SQLite file', () => {
    let work = '';
    let backup = '';
    let ids: string[] = [];
    beforeAll(async () => {
      await sharedAccount();
      work = mkdtempSync(join(tmpdir(), 'mossgate-history-'));
      backup = join(work, 'backup.db');
      const taken = await vaultCommand(['backup', '--data', stack.vault.dataDir, '--to', backup]);
      expect(taken.code, taken.stderr).toBe(0);
      ids = execFileSync('sqlite3', [backup, 'SELECT id FROM events ORDER BY seq'])
        .toString()
        .trim()
        .split('\n');
      expect(ids.length).toBeGreaterThanOrEqual(4);
    });
    afterAll(() => rmSync(work, { recursive: true, force: true }));

    const cases = [
      {
        what: 'a row edited',
        sql: (at: string[]) =>
          `UPDATE events SET actor_email = 'x@example.com' WHERE id = '${at[1]}'`,
        brokenAt: (at: string[]) => at[1],
      },
      {
        what: 'a row deleted',
        sql: (at: string[]) => `DELETE FROM events WHERE id = '${at[1]}'`,
        brokenAt: (at: string[]) => at[2],
      },
      {
        what: 'a row inserted',
        sql: (at: string[]) =>
          `UPDATE events SET seq = seq + 1000 WHERE seq > (SELECT seq FROM events WHERE id = '${at[1]}');
           INSERT INTO events (seq, id, owner_uid, actor_uid, actor_email, account_name, action,
             created, previous, hash)
           SELECT seq + 1, 'forged', owner_uid, actor_uid, actor_email, account_name,
             'Revoked all access', created, hash, randomblob(32) FROM events WHERE id = '${at[1]}'`,
        brokenAt: () => 'forged',
      },
    ];
    it.each(cases)('finds $what and names the event', async ({ sql, brokenAt }) => {
      const dir = mkdtempSync(join(work, 'case-'));
      copyFileSync(backup, join(dir, 'vault.db'));
      const intact = await vaultCommand(['verify-events', '--data', dir]);
      expect(intact.code, intact.stderr).toBe(0);
      execFileSync('sqlite3', [join(dir, 'vault.db'), sql(ids)]);
      const broken = await vaultCommand(['verify-events', '--data', dir]);
      expect(broken.code).toBe(1);
      expect(broken.stdout).toContain(`event ${brokenAt(ids)}:`);
    });

    it('answers intact: false to the signed-in user once the live file is edited', async () => {
      execFileSync('sqlite3', [
        join(stack.vault.dataDir, 'vault.db'),
        `UPDATE events SET action = 'Nothing happened' WHERE id = '${ids[0]}'`,
      ]);
      const answer = await as(owner, 'GET', '/events/verification');
      expect(answer.status).toBe(200);
      expect(answer.body.intact).toBe(false);
    });
  });
});
