// The setup key leaves the client once and never comes back; neither it nor a
// stored password is readable in any page of the database files (or anywhere
// in a dump of the PostgreSQL database).
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { dumpDatabase } from '../../scripts/lib/postgres';
import { call, draft, startStack, uniqueEmail, type Stack, type VaultProcess } from './harness';

let stack: Stack;
beforeAll(async () => {
  stack = await startStack();
}, 90_000);
afterAll(async () => {
  await stack?.stop();
});

const setupKey = 'KRUGS4ZANFZSAYJAONSWG4TFOQQGWZLZ';
const password = 'correct-horse-battery-staple-42';

/**
 * What the store holds: every page of the SQLite file and its journals, or a
 * PostgreSQL database as pg_dump writes it, where bytes appear as hex.
 */
async function storedBytes(vault: VaultProcess): Promise<Buffer> {
  if (vault.database) {
    const dump = await dumpDatabase(vault.database);
    return Buffer.concat([Buffer.from(dump), hexBytesIn(dump)]);
  }
  return Buffer.concat(
    readdirSync(vault.dataDir)
      .filter((name) => name.startsWith('vault.db'))
      .map((name) => readFileSync(join(vault.dataDir, name))),
  );
}

/** The bytes that the hex values of pg_dump's COPY text (\\x…) stand for. */
function hexBytesIn(dump: string): Buffer {
  return Buffer.concat(
    [...dump.matchAll(/\\\\x([0-9a-f]+)/g)].map(([, hex]) => Buffer.from(hex ?? '', 'hex')),
  );
}

it('never answers with the setup key and never stores it or a password in the clear', async () => {
  const { identity, vault } = stack;
  const [owner, member] = await Promise.all([
    identity.createUser(uniqueEmail('owner')),
    identity.createUser(uniqueEmail('member')),
  ]);
  const as = (token: string, method: string, path: string, body?: unknown) =>
    call(vault.origin, method, path, { token, body });

  const added = await as(
    owner.token,
    'POST',
    '/accounts',
    draft({ secret: setupKey.toLowerCase() }),
  );
  const id = String(added.body.id);
  await as(owner.token, 'POST', `/accounts/${id}/credentials`, {
    username: 'octo',
    password,
    notes: '',
  });
  await as(owner.token, 'POST', `/accounts/${id}/grants`, { email: member.email, access: 'both' });

  const answers = [added];
  for (const token of [owner.token, member.token]) {
    for (const path of [
      '/accounts',
      '/accounts?includeCodes=true',
      `/accounts/${id}/code`,
      `/accounts/${id}/credentials`,
      '/events',
      '/auth/me',
    ]) {
      answers.push(await as(token, 'GET', path));
    }
  }
  for (const answer of answers) {
    expect(answer.status).toBeLessThan(300);
    expect(answer.text.toUpperCase()).not.toContain(setupKey);
  }

  // While running (WAL and shared memory included) and after a clean stop (checkpointed).
  for (const bytes of [await storedBytes(vault)]) {
    expect(bytes.includes(setupKey)).toBe(false);
    expect(bytes.includes(password)).toBe(false);
  }
  await vault.stop();
  const bytes = await storedBytes(vault);
  expect(bytes.length).toBeGreaterThan(0);
  expect(bytes.includes(setupKey)).toBe(false);
  expect(bytes.includes(password)).toBe(false);
});

it('keeps its key in vault.key, readable by its user only', () => {
  const key = statSync(join(stack.vault.dataDir, 'vault.key'));
  expect(key.mode & 0o777).toBe(0o600);
  expect(key.size).toBe(32);
});
