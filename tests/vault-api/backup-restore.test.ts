// A backup taken while the service writes holds one consistent state of the
// vault, which a restore brings back into a new folder; a restore needs the
// key that sealed the backup and a folder without a database, and refuses
// anything else without writing. These commands copy the SQLite store; a
// PostgreSQL database is backed up with its own tools.
import { randomBytes } from 'node:crypto';
import {
  copyFileSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  call,
  draft,
  startStack,
  startVault,
  testsUsePostgres,
  uniqueEmail,
  vaultCommand,
  type Stack,
} from './harness';
import { totp } from './totp-reference';

let stack: Stack;
let work: string;
beforeAll(async () => {
  stack = await startStack();
  work = mkdtempSync(join(tmpdir(), 'mossgate-backup-'));
});
afterAll(async () => {
  await stack?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

/** A new folder under the test's work folder, holding `key` as vault.key when given. */
function folder(name: string, key?: Buffer): string {
  const dir = join(work, name);
  mkdirSync(dir, { mode: 0o700 });
  if (key) writeFileSync(join(dir, 'vault.key'), key, { mode: 0o600 });
  return dir;
}

/** Every file of a folder with its content, to show that a refusal changed nothing. */
function contents(dir: string): Record<string, string> {
  return Object.fromEntries(
    readdirSync(dir).map((name) => [name, readFileSync(join(dir, name)).toString('base64')]),
  );
}

const secret = 'GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ';
let backupFile = '';
let key: Buffer;

describe.skipIf(testsUsePostgres())('in order', () => {
  it('backs up while accounts are added, and the restore serves a code for every account it holds', async () => {
    const { identity, vault } = stack;
    const owner = await identity.createUser(uniqueEmail('owner'));
    // Names in the order their adds were acknowledged; one writer, so also the order of commits.
    const added: string[] = [];
    const add = async () => {
      const name = `n${added.length}`;
      const answer = await call(vault.origin, 'POST', '/accounts', {
        token: owner.token,
        body: draft({ name, secret }),
      });
      expect(answer.status).toBe(201);
      added.push(name);
    };
    for (let i = 0; i < 5; i += 1) await add();
    let writing = true;
    const writer = (async () => {
      while (writing) await add();
    })();
    const before = added.length;
    backupFile = join(folder('backups'), 'vault-backup.db');
    const backup = await vaultCommand(['backup', '--data', vault.dataDir, '--to', backupFile]);
    writing = false;
    await writer;
    expect(backup.code, backup.stderr).toBe(0);
    expect(backup.stdout).toContain('vault.key');
    expect(statSync(backupFile).mode & 0o777).toBe(0o600);
    // Written aside and renamed: nothing else is left beside it.
    expect(readdirSync(join(work, 'backups'))).toEqual(['vault-backup.db']);

    key = readFileSync(join(vault.dataDir, 'vault.key'));
    const restoredDir = folder('restored', key);
    const restored = await vaultCommand(['restore', '--from', backupFile, '--data', restoredDir]);
    expect(restored.code, restored.stderr).toBe(0);
    expect(statSync(join(restoredDir, 'vault.db')).mode & 0o777).toBe(0o600);

    const again = await startVault({
      emulatorOrigin: identity.emulator.origin,
      dataDir: restoredDir,
    });
    try {
      const listed = await call(again.origin, 'GET', '/accounts', { token: owner.token });
      expect(listed.status).toBe(200);
      const accounts = listed.body as { id: string; name: string }[];
      // A consistent prefix of the stream: what was there when the backup began, and
      // never a later account without an earlier one.
      expect(accounts.length).toBeGreaterThanOrEqual(before);
      expect(accounts.map((account) => account.name).sort()).toEqual(
        added.slice(0, accounts.length).sort(),
      );
      for (const account of accounts) {
        const code = await call(again.origin, 'GET', `/accounts/${account.id}/code`, {
          token: owner.token,
        });
        expect(code.status, account.name).toBe(200);
        expect(code.body.code).toBe(totp(secret, code.body.expiresAt - 1));
      }
    } finally {
      expect(await again.stop()).toBe(0);
    }
  }, 90_000);

  it.each([
    {
      folderHolds: 'another key',
      prepare: (dir: string) =>
        writeFileSync(join(dir, 'vault.key'), randomBytes(32), { mode: 0o600 }),
      from: () => backupFile,
      says: 'sealed with another key',
    },
    {
      folderHolds: 'its key and a database already',
      prepare: (dir: string) => {
        writeFileSync(join(dir, 'vault.key'), key, { mode: 0o600 });
        copyFileSync(backupFile, join(dir, 'vault.db'));
      },
      from: () => backupFile,
      says: 'holds a database already',
    },
    {
      folderHolds: 'no key',
      prepare: () => {},
      from: () => backupFile,
      says: 'copy the vault.key kept with the backup',
    },
    {
      folderHolds: 'its key, and the file is not a backup',
      prepare: (dir: string) => writeFileSync(join(dir, 'vault.key'), key, { mode: 0o600 }),
      from: () => {
        const file = join(work, 'notes.txt');
        writeFileSync(file, 'not a database\n'.repeat(400));
        return file;
      },
      says: 'is not a mossgate-vault backup',
    },
    {
      folderHolds: 'its key, and the backup is cut short',
      prepare: (dir: string) => writeFileSync(join(dir, 'vault.key'), key, { mode: 0o600 }),
      from: () => {
        const file = join(work, 'cut-short.db');
        writeFileSync(file, readFileSync(backupFile).subarray(0, 4096));
        return file;
      },
      says: 'is not a mossgate-vault backup',
    },
  ])(
    'refuses a restore into a folder holding $folderHolds, and writes nothing',
    async ({ folderHolds, prepare, from, says }) => {
      const dir = folder(`refused-${folderHolds.replace(/\W+/g, '-')}`);
      prepare(dir);
      const before = contents(dir);
      const run = await vaultCommand(['restore', '--from', from(), '--data', dir]);
      expect(run.code).toBe(1);
      expect(run.stderr).toMatch(/^mossgate-vault: [^\n]+\n$/);
      expect(run.stderr).toContain(says);
      expect(contents(dir)).toEqual(before);
    },
  );

  it.each([
    {
      refused: 'a backup of a folder without a database',
      args: () => ['backup', '--data', folder('empty'), '--to', join(work, 'b.db')],
      code: 1,
      says: 'There is no database',
    },
    {
      refused: 'a backup into the data folder',
      args: () => [
        'backup',
        '--data',
        stack.vault.dataDir,
        '--to',
        join(stack.vault.dataDir, 'vault.db'),
      ],
      code: 1,
      says: 'outside the data folder',
    },
    {
      refused: 'a backup without --to',
      args: () => ['backup', '--data', work],
      code: 2,
      says: 'backup needs --to FILE',
    },
    {
      refused: 'a restore without --data',
      args: () => ['restore', '--from', backupFile],
      code: 2,
      says: 'restore needs --data DIR',
    },
  ])('refuses $refused with exit status $code', async ({ args, code, says }) => {
    const run = await vaultCommand(args());
    expect(run.code).toBe(code);
    expect(run.stderr).toContain(says);
  });
});
