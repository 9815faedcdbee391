// The local stack's identity emulator keeps its users in a folder, so a person
// registered in one run of `make run` signs in in the next. The emulator runs
// through the same entry and command as scripts/run starts it, and stops as
// scripts/run stops it: SIGTERM to its process group.
import { spawn } from 'node:child_process';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  rmSync,
  readFileSync,
  readdirSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, describe, expect, it } from 'vitest';
import { freePort } from './free-port';
import { startIdentityEmulator } from './identity-emulator';
import { identityEmulatorAdmin, uniqueEmail } from './identity-emulator-admin';
import { openIdentityStore } from './identity-emulator-store';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
const password = 'kept-across-runs-1';

interface Entry {
  readonly origin: string;
  output(): string;
  /** SIGTERM to the process group; resolves when the entry has exited. */
  stop(): Promise<number | null>;
}

const running = new Set<Entry>();
const folders: string[] = [];
afterAll(async () => {
  await Promise.all([...running].map((entry) => entry.stop()));
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
});

function tempFolder(prefix: string): string {
  const folder = mkdtempSync(join(tmpdir(), prefix));
  folders.push(folder);
  return folder;
}

async function startEntry(dataDir: string): Promise<Entry> {
  const port = await freePort();
  const child = spawn(
    process.execPath,
    ['--import', 'tsx', 'scripts/identity-emulator.ts', '--port', `${port}`, '--data', dataDir],
    { cwd: root, detached: true, stdio: ['ignore', 'pipe', 'pipe'] },
  );
  const pid = child.pid;
  if (pid === undefined) throw new Error('the identity emulator entry did not start');
  let output = '';
  child.stdout?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  child.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const exited = new Promise<number | null>((resolve) => child.once('exit', resolve));
  const entry: Entry = {
    origin: `http://127.0.0.1:${port}`,
    output: () => output,
    async stop() {
      running.delete(entry);
      if (child.exitCode === null && child.signalCode === null) process.kill(-pid, 'SIGTERM');
      return exited;
    },
  };
  running.add(entry);
  const deadline = Date.now() + 60_000;
  while (!output.includes('identity emulator ready on')) {
    if (child.exitCode !== null || Date.now() > deadline) {
      await entry.stop();
      throw new Error(`the identity emulator entry did not start:\n${output}`);
    }
    await delay(100);
  }
  return entry;
}

async function identity<T>(origin: string, operation: string, body: object): Promise<T> {
  const response = await fetch(
    `${origin}/identitytoolkit.googleapis.com/v1/accounts:${operation}?key=any`,
    {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    },
  );
  const result = (await response.json()) as T & { error?: { message: string } };
  if (!response.ok) throw new Error(`${operation}: ${result.error?.message ?? response.status}`);
  return result;
}

/** A store in firebase-tools' export layout, with the given text as accounts.json. */
function writeExport(dir: string, accounts: string): void {
  mkdirSync(join(dir, 'auth_export'), { recursive: true });
  writeFileSync(
    join(dir, 'firebase-export-metadata.json'),
    JSON.stringify({ version: '15.37.0', auth: { version: '15.37.0', path: 'auth_export' } }),
  );
  writeFileSync(join(dir, 'auth_export/config.json'), '{"signIn":{"allowDuplicateEmails":false}}');
  writeFileSync(join(dir, 'auth_export/accounts.json'), accounts);
}

const storedPassword = 'fakeHash:salt=abc:password=never-printed-7';
const user = (localId: string) => ({
  localId,
  email: `${localId}@example.com`,
  passwordHash: storedPassword,
  salt: 'abc',
});
const validAccounts = JSON.stringify({ users: [user('kept')] });

function setAsideIn(dataDir: string): string[] {
  return readdirSync(dataDir).filter((name) => name.startsWith('unreadable-'));
}

const ms = (since: number) => `${Math.round(performance.now() - since)} ms`;

describe('the identity emulator with --data', () => {
  const dataDir = join(tempFolder('mossgate-identity-data-'), 'mossgate-identity');
  let first: Entry;

  it('sets a store cut off while it was written aside with a warning and starts empty', async () => {
    writeExport(join(dataDir, 'export'), validAccounts.slice(0, -3));
    const startedAt = performance.now();
    first = await startEntry(dataDir);
    console.log(`first start over an unreadable store: ${ms(startedAt)}`);

    expect(first.output()).toMatch(
      /cannot be read \(auth_export\/accounts.json is not valid JSON\)/,
    );
    expect(first.output()).not.toContain('never-printed-7');
    const aside = setAsideIn(dataDir);
    expect(aside).toHaveLength(1);
    expect(readFileSync(join(dataDir, `${aside[0]}/auth_export/accounts.json`), 'utf8')).toContain(
      'never-printed-7',
    );
    await expect(
      identity(first.origin, 'signInWithPassword', { email: 'kept@example.com', password: 'x' }),
    ).rejects.toThrow('EMAIL_NOT_FOUND');
  }, 90_000);

  it('keeps a registered, verified person across a clean stop and a new start', async () => {
    const email = uniqueEmail('kept');
    let startedAt = performance.now();
    const { localId, idToken } = await identity<{ localId: string; idToken: string }>(
      first.origin,
      'signUp',
      { email, password, returnSecureToken: true },
    );
    await identity(first.origin, 'sendOobCode', { requestType: 'VERIFY_EMAIL', idToken });
    const admin = identityEmulatorAdmin(first.origin);
    const [mail] = await admin.mails(email);
    if (!mail) throw new Error('the emulator sent no verification mail');
    await admin.open(mail);
    console.log(`register and verify: ${ms(startedAt)}`);

    startedAt = performance.now();
    expect(await first.stop()).toBe(0);
    console.log(`stop with SIGTERM, saving: ${ms(startedAt)}`);
    // Saved before the entry exited: scripts/run's `wait` is all the stop waits for.
    const accountsFile = join(dataDir, 'export/auth_export/accounts.json');
    expect(readFileSync(accountsFile, 'utf8')).toContain(localId);
    await expect(fetch(first.origin)).rejects.toThrow();
    // The emulator stores passwords in the clear.
    expect(statSync(dataDir).mode & 0o777).toBe(0o700);
    expect(statSync(accountsFile).mode & 0o777).toBe(0o600);
    expect(readdirSync(dataDir).sort()).toEqual(['export', ...setAsideIn(dataDir)].sort());

    startedAt = performance.now();
    const second = await startEntry(dataDir);
    console.log(`second start, importing: ${ms(startedAt)}`);
    const signedIn = await identity<{ localId: string; idToken: string }>(
      second.origin,
      'signInWithPassword',
      { email, password, returnSecureToken: true },
    );
    expect(signedIn.localId).toBe(localId);
    const { users } = await identity<{ users: { emailVerified: boolean }[] }>(
      second.origin,
      'lookup',
      { idToken: signedIn.idToken },
    );
    expect(users).toEqual([expect.objectContaining({ emailVerified: true })]);
    await expect(
      identity(second.origin, 'signInWithPassword', { email, password: 'not-the-password' }),
    ).rejects.toThrow(/INVALID_PASSWORD|INVALID_LOGIN_CREDENTIALS/);
    expect(second.output()).not.toMatch(/warn|cannot be read|failed/i);
    await second.stop();
  }, 90_000);

  it('starts empty when the emulator refuses the stored users, then saves new ones as they come', async () => {
    const refusedDir = tempFolder('mossgate-identity-refused-');
    // Valid JSON that firebase-tools' import rejects as a whole.
    writeExport(
      join(refusedDir, 'export'),
      JSON.stringify({ users: [user('twice'), user('twice')] }),
    );
    const warnings: string[] = [];
    let startedAt = performance.now();
    const emulator = await startIdentityEmulator({
      dataDir: refusedDir,
      saveIntervalMs: 250,
      warn: (message) => warnings.push(message),
    });
    try {
      console.log(`start over a refused store, then empty: ${ms(startedAt)}`);
      expect(warnings).toEqual([expect.stringContaining('the emulator refused to import it')]);
      expect(warnings.join()).not.toContain('never-printed-7');
      expect(setAsideIn(refusedDir)).toHaveLength(1);
      await expect(
        identity(emulator.origin, 'signInWithPassword', {
          email: 'twice@example.com',
          password: 'x',
        }),
      ).rejects.toThrow('EMAIL_NOT_FOUND');

      // On disk while the emulator runs, so a crash from here on keeps the person.
      const { localId } = await identity<{ localId: string }>(emulator.origin, 'signUp', {
        email: uniqueEmail('periodic'),
        password,
      });
      startedAt = performance.now();
      const accountsFile = join(refusedDir, 'export/auth_export/accounts.json');
      const saved = () =>
        existsSync(accountsFile) && readFileSync(accountsFile, 'utf8').includes(localId);
      while (!saved() && performance.now() - startedAt < 10_000) await delay(50);
      expect(saved()).toBe(true);
      console.log(`periodic save seen after: ${ms(startedAt)}`);
    } finally {
      await emulator.stop();
    }
    expect(warnings).toHaveLength(1);
  }, 90_000);
});

describe('a store folder left by an unclean stop', () => {
  type Layout = Partial<Record<'export' | 'export.new' | 'export.old', string>>;
  const cut = validAccounts.slice(0, 30);
  it.each<[string, Layout, boolean]>([
    ['a stop between the two renames of a save', { 'export.old': validAccounts }, true],
    ['a stop while a save was written', { export: validAccounts, 'export.new': cut }, true],
    ['a stop while the first save was written', { 'export.new': cut }, false],
    ['nothing saved yet', {}, false],
  ])('%s: imports the last complete save, if any', (_, layout, imports) => {
    const dir = tempFolder('mossgate-identity-layout-');
    for (const [name, accounts] of Object.entries(layout)) writeExport(join(dir, name), accounts);
    const warnings: string[] = [];
    const imported = openIdentityStore(dir, (message) => warnings.push(message)).prepare();
    expect(imported).toBe(imports ? join(dir, 'export') : undefined);
    expect(readdirSync(dir)).toEqual(imports ? ['export'] : []);
    expect(warnings).toEqual([]);
  });
});

function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
