// The setup key leaves the client once and never comes back; neither it nor a
// stored password is readable in any page of the database files.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { call, draft, startStack, uniqueEmail, type Stack } from './harness';

let stack: Stack;
beforeAll(async () => {
  stack = await startStack();
}, 90_000);
afterAll(async () => {
  await stack?.stop();
});

const setupKey = 'KRUGS4ZANFZSAYJAONSWG4TFOQQGWZLZ';
const password = 'correct-horse-battery-staple-42';

function databaseBytes(dataDir: string): Buffer {
  return Buffer.concat(
    readdirSync(dataDir)
      .filter((name) => name.startsWith('vault.db'))
      .map((name) => readFileSync(join(dataDir, name))),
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
  for (const bytes of [databaseBytes(vault.dataDir)]) {
    expect(bytes.includes(setupKey)).toBe(false);
    expect(bytes.includes(password)).toBe(false);
  }
  await vault.stop();
  const bytes = databaseBytes(vault.dataDir);
  expect(bytes.length).toBeGreaterThan(0);
  expect(bytes.includes(setupKey)).toBe(false);
  expect(bytes.includes(password)).toBe(false);
});

it('keeps its key in vault.key, readable by its user only', () => {
  const key = statSync(join(stack.vault.dataDir, 'vault.key'));
  expect(key.mode & 0o777).toBe(0o600);
  expect(key.size).toBe(32);
});
