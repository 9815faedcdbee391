// Two instances on one PostgreSQL database and one key file answer every
// client alike: what one writes, the other serves at the next request; grants
// and removals racing across them never leave a member with a removed
// account; a kill -9 of one loses no write it acknowledged; and connections
// the database drops are replaced, while a database that refuses them is a
// storage error, not a stop. Instances starting at once on a new database
// migrate it once, and only those holding the key it recorded come up; one
// that starts while another deletes a person leaves that deletion to it. An
// end of access that both see at once is recorded once.
import { randomBytes } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startIdentityEmulator, type IdentityEmulator } from '../../scripts/lib/identity-emulator';
import {
  createDatabase,
  runSql,
  sharedServerVariable,
  startPostgres,
  type PostgresCluster,
} from '../../scripts/lib/postgres';
import {
  addUntilKilled,
  call,
  draft,
  Identity,
  projectId,
  startInstances,
  startVault,
  uniqueEmail,
  visibleIds,
  type TestUser,
  type VaultProcess,
} from './harness';
import { ScriptedIdentity } from './scripted-identity';

let emulator: IdentityEmulator;
let identity: Identity;
let ownCluster: PostgresCluster | undefined; // when the run shares none
let server: string;
const databaseName = `instances_${randomBytes(6).toString('hex')}`;
let database: string;
let instances: VaultProcess[] = [];

/** The running instance `which` (0 or 1). */
function instance(which: number): VaultProcess {
  const found = instances[which];
  if (!found) throw new Error(`no instance ${which}`);
  return found;
}

beforeAll(async () => {
  emulator = await startIdentityEmulator({ projectId });
  identity = new Identity(emulator);
  const shared = process.env[sharedServerVariable];
  if (shared) {
    server = shared;
  } else {
    ownCluster = await startPostgres();
    server = ownCluster.server;
  }
  database = await createDatabase(server, databaseName);
  instances = await startInstances({ emulatorOrigin: emulator.origin, database }, 2);
}, 90_000);

afterAll(async () => {
  for (const vault of instances) {
    await vault.stop().catch(() => undefined);
    rmSync(vault.dataDir, { recursive: true, force: true });
  }
  await emulator?.stop();
  await ownCluster?.stop();
});

const as = (which: number, user: TestUser, method: string, path: string, body?: unknown) =>
  call(instance(which).origin, method, path, { token: user.token, body });

it('serves through one instance at the next request what the other wrote', async () => {
  const [owner, member] = await Promise.all([
    identity.createUser(uniqueEmail('owner')),
    identity.createUser(uniqueEmail('member')),
  ]);
  const added = await as(0, owner, 'POST', '/accounts', draft({ name: 'Across' }));
  expect(added.status).toBe(201);
  const id = String(added.body.id);

  // Each write through one instance, then the same reads through both.
  const steps: {
    which: number;
    user: TestUser;
    method: string;
    path: string;
    body?: unknown;
  }[] = [
    {
      which: 1,
      user: owner,
      method: 'POST',
      path: `/accounts/${id}/credentials`,
      body: { username: 'octo', password: 'pw', notes: '' },
    },
    {
      which: 0,
      user: owner,
      method: 'POST',
      path: `/accounts/${id}/grants`,
      body: { email: member.email, access: 'both' },
    },
    { which: 1, user: member, method: 'POST', path: `/accounts/${id}/copied` },
    {
      which: 0,
      user: owner,
      method: 'POST',
      path: `/accounts/${id}/grants`,
      body: { email: member.email, access: 'tokens' },
    },
    {
      which: 1,
      user: member,
      method: 'POST',
      path: `/accounts/${id}/credential-requests`,
    },
    {
      which: 0,
      user: owner,
      method: 'DELETE',
      path: `/accounts/${id}/grants`,
      body: { email: member.email },
    },
  ];
  for (const step of steps) {
    const written = await as(step.which, step.user, step.method, step.path, step.body);
    expect(written.status, `${step.method} ${step.path}: ${written.text}`).toBeLessThan(300);
    for (const user of [owner, member]) {
      const [first, second] = await Promise.all(
        [0, 1].map(async (which) => ({
          accounts: (await as(which, user, 'GET', '/accounts')).body,
          credentials: (await as(which, user, 'GET', `/accounts/${id}/credentials`)).status,
          events: (await as(which, user, 'GET', '/events')).body,
        })),
      );
      expect(second).toEqual(first);
    }
  }
  // The last step took the member's access away: neither instance still gives it.
  for (const which of [0, 1])
    expect((await as(which, member, 'GET', `/accounts/${id}/code`)).status).toBe(404);
});

it('records an end of access once when both instances see it at the same moment', async () => {
  const [owner, member] = await Promise.all([
    identity.createUser(uniqueEmail('owner')),
    identity.createUser(uniqueEmail('member')),
  ]);
  const added = await as(0, owner, 'POST', '/accounts', draft({ name: 'Ending' }));
  const id = String(added.body.id);
  const end = Date.now() + 1_500;
  const granted = await as(1, owner, 'POST', `/accounts/${id}/grants`, {
    email: member.email,
    access: 'tokens',
    expiresAt: end,
  });
  expect(granted.status).toBe(200);
  await new Promise((resolve) => setTimeout(resolve, Math.max(0, end - Date.now()) + 20));

  // Reads and writes through both instances at once, each of which may record the end.
  const racing = await Promise.all(
    [0, 1, 0, 1, 0, 1].map((which, i) =>
      i % 3 === 0
        ? as(which, owner, 'POST', `/accounts/${id}/copied`)
        : as(which, i % 3 === 1 ? owner : member, 'GET', '/events'),
    ),
  );
  for (const answer of racing) expect(answer.status).toBe(200);
  for (const which of [0, 1]) {
    const events = (await as(which, owner, 'GET', '/events')).body as { action: string }[];
    const ended = events.filter((event) => event.action === `Access for ${member.email} ended`);
    expect(ended, `instance ${which}`).toHaveLength(1);
    expect((await as(which, member, 'GET', `/accounts/${id}/code`)).status).toBe(404);
  }
});

it('never leaves a member with a removed account when grants and removals race across instances', async () => {
  const owner = await identity.createUser(uniqueEmail('racer'));
  const members = await Promise.all(
    [0, 1, 2].map(() => identity.createUser(uniqueEmail('member'))),
  );
  const names = Array.from({ length: 8 }, (_, i) => `Raced ${i}`);
  const ids = await Promise.all(
    names.map(async (name, i) =>
      String((await as(i % 2, owner, 'POST', '/accounts', draft({ name }))).body.id),
    ),
  );

  // Per account three grants and one removal, spread over both instances and
  // sent at once, with the members reading all along.
  const grants = ids.flatMap((id, i) =>
    members.map((member, m) => ({ id, name: names[i], which: (i + m) % 2, member })),
  );
  const [granted, removed] = await Promise.all([
    Promise.all(
      grants.map(({ id, which, member }) =>
        as(which, owner, 'POST', `/accounts/${id}/grants`, {
          email: member.email,
          access: 'tokens',
        }),
      ),
    ),
    Promise.all(ids.map((id, i) => as((i + 1) % 2, owner, 'DELETE', `/accounts/${id}`))),
    Promise.all(
      members.flatMap((member) => [0, 1].map((which) => as(which, member, 'GET', '/accounts'))),
    ),
  ]);
  expect(removed.map((answer) => answer.status)).toEqual(ids.map(() => 200));
  // A grant either came before the removal or found the account gone.
  for (const answer of granted) expect([200, 404]).toContain(answer.status);

  for (const member of members) {
    for (const which of [0, 1]) {
      const visible = await visibleIds(instance(which).origin, member.token);
      expect(ids.filter((id) => visible.has(id))).toEqual([]);
      for (const id of ids)
        expect((await as(which, member, 'GET', `/accounts/${id}/code`)).status).toBe(404);
    }
  }

  // Both instances tell the same history, and in it every acknowledged grant
  // of an account comes before its removal (events are newest first).
  const eventsThrough = async (which: number) =>
    (await as(which, owner, 'GET', '/events')).body as { account: string; action: string }[];
  const [history, other] = [await eventsThrough(0), await eventsThrough(1)];
  expect(other).toEqual(history);
  for (const [i, name] of names.entries()) {
    const about = history.filter((event) => event.account === name).map((event) => event.action);
    const acknowledged = grants.filter(
      (grant, g) => grant.name === name && granted[g]?.status === 200,
    );
    expect(about[0]).toBe('Removed the account');
    expect(about.filter((action) => action === 'Removed the account')).toHaveLength(1);
    expect(about.filter((action) => action.startsWith('Shared tokens only with')).sort()).toEqual(
      acknowledged.map((grant) => `Shared tokens only with ${grant.member.email}`).sort(),
    );
    expect(about.at(-1), `the history of ${ids[i]}`).toBe('Added the account');
  }
}, 60_000);

describe('instances starting at once on a new database', () => {
  /** Starts one instance per key at the same moment, each in a new folder holding its key. */
  async function startTogether(keys: Buffer[]) {
    const fresh = await createDatabase(server, `together_${randomBytes(6).toString('hex')}`);
    const folders = keys.map((key) => {
      const folder = mkdtempSync(join(tmpdir(), 'mossgate-instance-'));
      writeFileSync(join(folder, 'vault.key'), key, { mode: 0o600 });
      return folder;
    });
    const started = await Promise.allSettled(
      folders.map((dataDir) =>
        startVault({ emulatorOrigin: emulator.origin, dataDir, args: ['--database', fresh] }),
      ),
    );
    const running = started.flatMap((result) =>
      result.status === 'fulfilled' ? [result.value] : [],
    );
    const refusals = started.flatMap((result) =>
      result.status === 'rejected' ? [String(result.reason)] : [],
    );
    const stop = async () => {
      await Promise.all(running.map((vault) => vault.stop()));
      for (const folder of folders) rmSync(folder, { recursive: true, force: true });
    };
    return { running, refusals, stop };
  }

  it('all come up with one key, and serve alike', async () => {
    const key = randomBytes(32);
    const { running, refusals, stop } = await startTogether([key, key, key]);
    try {
      expect(refusals).toEqual([]);
      const owner = await identity.createUser(uniqueEmail('together'));
      const [first, ...others] = running;
      const added = await call(first?.origin ?? '', 'POST', '/accounts', {
        token: owner.token,
        body: draft(),
      });
      for (const vault of others) {
        const code = await call(vault.origin, 'GET', `/accounts/${added.body.id}/code`, {
          token: owner.token,
        });
        expect(code.status).toBe(200);
      }
    } finally {
      await stop();
    }
  });

  it('let only one of two different keys be recorded', async () => {
    const { running, refusals, stop } = await startTogether([randomBytes(32), randomBytes(32)]);
    try {
      expect(running).toHaveLength(1);
      expect(refusals).toHaveLength(1);
      expect(refusals[0]).toContain('vault.key');
    } finally {
      await stop();
    }
  });
});

it('leaves a deletion under way on another instance to it when it starts', async () => {
  const provider = await ScriptedIdentity.start();
  const fresh = await createDatabase(server, `deleting_${randomBytes(6).toString('hex')}`);
  const [deleting, starting] = await startInstances(
    { emulatorOrigin: provider.origin, database: fresh },
    2,
  );
  let restarted: VaultProcess | undefined;
  try {
    if (!deleting || !starting) throw new Error('two instances expected');
    const leaver = provider.user('leaver');
    const added = await call(deleting.origin, 'POST', '/accounts', {
      token: leaver.token,
      body: draft({ name: 'Kept' }),
    });
    expect(added.status).toBe(201);
    await starting.stop();
    // The provider will refuse, so the data must come back when it answers.
    provider.onDelete(leaver, { delayMs: 4_000, error: 'CREDENTIAL_TOO_OLD_LOGIN_AGAIN' });
    const answer = call(deleting.origin, 'DELETE', '/auth/account', { token: leaver.token });
    await provider.deleteAsked(leaver);
    restarted = await startVault({
      emulatorOrigin: provider.origin,
      dataDir: starting.dataDir,
      args: ['--database', fresh],
    });
    expect((await answer).status).toBe(403);
    for (const vault of [deleting, restarted]) {
      const listed = await call(vault.origin, 'GET', '/accounts', { token: leaver.token });
      expect(listed.body.map((account: { name: string }) => account.name)).toEqual(['Kept']);
    }
  } finally {
    for (const vault of [deleting, starting, restarted]) {
      if (!vault) continue;
      await vault.stop();
      rmSync(vault.dataDir, { recursive: true, force: true });
    }
    await provider.stop();
  }
}, 30_000);

describe('the database connection', () => {
  const vaultConnections = () =>
    `SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '${databaseName}' AND application_name = 'mossgate-vault'`;
  const admin = () => `${server}/postgres`;

  it('is replaced when the server dropped it', async () => {
    const owner = await identity.createUser(uniqueEmail('dropped'));
    await as(0, owner, 'POST', '/accounts', draft());
    await runSql(admin(), vaultConnections());
    for (const which of [0, 1]) {
      const listed = await Promise.all(
        Array.from({ length: 4 }, () => as(which, owner, 'GET', '/accounts')),
      );
      expect(listed.map((answer) => answer.status)).toEqual([200, 200, 200, 200]);
    }
  });

  it('answers with the storage error while the database refuses connections, and recovers', async () => {
    const owner = await identity.createUser(uniqueEmail('refused'));
    await runSql(admin(), `ALTER DATABASE ${databaseName} ALLOW_CONNECTIONS false`);
    try {
      await runSql(admin(), vaultConnections());
      for (const which of [0, 1]) {
        const refused = await as(which, owner, 'GET', '/accounts');
        expect([refused.status, refused.body.code]).toEqual([500, 'storage-error']);
        expect(instance(which).child.exitCode).toBeNull();
      }
    } finally {
      await runSql(admin(), `ALTER DATABASE ${databaseName} ALLOW_CONNECTIONS true`);
    }
    for (const which of [0, 1])
      expect((await as(which, owner, 'GET', '/accounts')).status).toBe(200);
  });
});

it('loses no write it acknowledged when one instance is killed with SIGKILL mid-stream', async () => {
  const owner = await identity.createUser(uniqueEmail('crash'));
  const killed = instance(0);
  const acknowledged = await addUntilKilled(killed.origin, owner.token, () => killed.kill());

  const seenByOther = await visibleIds(instance(1).origin, owner.token);
  expect(acknowledged.filter((id) => !seenByOther.has(id))).toEqual([]);
  instances[0] = await startVault({
    emulatorOrigin: emulator.origin,
    dataDir: killed.dataDir,
    args: ['--database', database],
  });
  const seenAfterRestart = await visibleIds(instance(0).origin, owner.token);
  expect([...seenAfterRestart].sort()).toEqual([...seenByOther].sort());
}, 60_000);
