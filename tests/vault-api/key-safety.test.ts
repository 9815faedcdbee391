// The key and the database belong together: the service refuses to start
// over stored data with a missing, different or exposed key file instead of
// making a new key, and creates its key and database owner-only.
import { spawnSync } from 'node:child_process';
import {
  chmodSync,
  existsSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { randomBytes } from 'node:crypto';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { freePort } from '../../scripts/lib/free-port';
import {
  call,
  draft,
  projectId,
  startVault,
  storeArgs,
  testsUsePostgres,
  vaultBinary,
} from './harness';
import { ScriptedIdentity } from './scripted-identity';

let identity: ScriptedIdentity;
let dataDir: string;
beforeAll(async () => {
  identity = await ScriptedIdentity.start();
  dataDir = join(mkdtempSync(join(tmpdir(), 'mossgate-key-safety-')), 'data');
});
afterAll(async () => {
  await identity?.stop();
  if (dataDir) rmSync(join(dataDir, '..'), { recursive: true, force: true });
});

/** The service's arguments on the test's data folder, for a start that is expected to fail. */
const args = async (port: number) => [
  '--listen',
  `127.0.0.1:${port}`,
  '--data',
  dataDir,
  '--project',
  projectId,
  '--identity-emulator',
  identity.origin,
  ...(await storeArgs(dataDir)),
];
// The SQLite file and its journals live beside the key; a PostgreSQL database does not.
const databaseFiles = testsUsePostgres() ? [] : ['vault.db', 'vault.db-wal', 'vault.db-shm'];

/** Starts the service on the test's data folder under the given umask. */
const launch = (umask: string) => startVault({ emulatorOrigin: identity.origin, dataDir, umask });

const modeOf = (name: string) => statSync(join(dataDir, name)).mode & 0o777;
const keyFile = () => join(dataDir, 'vault.key');

describe('in order, on one data folder', () => {
  const owner = () => identity.user('owner');
  let user: ReturnType<typeof owner>;
  let accountId = '';
  let key: Buffer;

  it('starts on a fresh folder and keeps the key, the database and its journals to the owner, even under umask 000', async () => {
    user = owner();
    const vault = await launch('000');
    try {
      const added = await call(vault.origin, 'POST', '/accounts', {
        token: user.token,
        body: draft({ name: 'Kept' }),
      });
      expect(added.status).toBe(201);
      accountId = String(added.body.id);
      // While running, so that the write-ahead log and the shared memory exist.
      for (const name of ['vault.key', ...databaseFiles])
        expect([name, modeOf(name)]).toEqual([name, 0o600]);
      expect(modeOf('.')).toBe(0o700);
    } finally {
      await vault.kill();
    }
    key = readFileSync(keyFile());
    expect(key.length).toBe(32);
  });

  it.each([
    {
      change: 'the key file is deleted (the database restored alone)',
      apply: () => rmSync(keyFile()),
      says: ['vault.key', 'missing', 'Restore'],
    },
    {
      change: 'the key file holds another key',
      apply: () => writeFileSync(keyFile(), randomBytes(32), { mode: 0o600 }),
      says: ['vault.key', 'not the key'],
    },
    {
      change: 'the key file is readable by the group',
      apply: () => chmodSync(keyFile(), 0o640),
      says: ['vault.key', 'chmod 600'],
    },
  ])('refuses to start when $change, naming the key and the folder', async ({ apply, says }) => {
    apply();
    const keyWasThere = existsSync(keyFile());
    try {
      const run = spawnSync(vaultBinary, await args(await freePort()), {
        encoding: 'utf8',
        timeout: 10_000,
      });
      expect(run.status).toBe(1);
      for (const part of [...says, dataDir]) expect(run.stderr).toContain(part);
      // No new key took the place of the missing one.
      expect(existsSync(keyFile())).toBe(keyWasThere);
    } finally {
      rmSync(keyFile(), { force: true });
      writeFileSync(keyFile(), key, { mode: 0o600 });
    }
  });

  it('serves the stored setup key again once the right key file is back', async () => {
    const vault = await launch('022');
    try {
      const code = await call(vault.origin, 'GET', `/accounts/${accountId}/code`, {
        token: user.token,
      });
      expect(code.status).toBe(200);
      expect(code.body.code).toMatch(/^\d{6}$/);
    } finally {
      await vault.kill();
    }
  });
});
