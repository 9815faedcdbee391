// Concurrent writers lose nothing, and a kill -9 loses no acknowledged write.
import { rmSync } from 'node:fs';
import { afterAll, beforeAll, expect, it } from 'vitest';
import {
  addUntilKilled,
  call,
  draft,
  startStack,
  startVault,
  uniqueEmail,
  visibleIds,
  type Stack,
} from './harness';

let stack: Stack;
beforeAll(async () => {
  stack = await startStack();
}, 90_000);
afterAll(async () => {
  await stack?.stop();
});

it('keeps every write of eight clients writing at once', async () => {
  const { identity, vault } = stack;
  const owner = await identity.createUser(uniqueEmail('owner'));
  const shared = await call(vault.origin, 'POST', '/accounts', {
    token: owner.token,
    body: draft({ name: 'Shared' }),
  });
  const clients = Array.from({ length: 8 }, (_, client) => client);

  const answers = await Promise.all(
    clients.map(async (client) => {
      const statuses: number[] = [];
      for (let i = 0; i < 5; i += 1) {
        const added = await call(vault.origin, 'POST', '/accounts', {
          token: owner.token,
          body: draft({ name: `c${client}-${i}` }),
        });
        const granted = await call(vault.origin, 'POST', `/accounts/${shared.body.id}/grants`, {
          token: owner.token,
          body: { email: `member-${client}-${i}@example.com`, access: 'tokens' },
        });
        statuses.push(added.status, granted.status);
      }
      return statuses;
    }),
  );
  expect(answers.flat().every((status) => status === 200 || status === 201)).toBe(true);

  const accounts = (await call(vault.origin, 'GET', '/accounts', { token: owner.token })).body as {
    name: string;
    members: string[];
  }[];
  const names = accounts.map((account) => account.name);
  for (const client of clients)
    for (let i = 0; i < 5; i += 1) expect(names).toContain(`c${client}-${i}`);
  expect(accounts.find((account) => account.name === 'Shared')?.members).toHaveLength(40);
}, 60_000);

it('loses no acknowledged write when killed with SIGKILL mid-stream', async () => {
  const { identity } = stack;
  const first = await startVault({ emulatorOrigin: identity.emulator.origin });
  const dataDir = first.dataDir;
  const owner = await identity.createUser(uniqueEmail('crash'));
  const acknowledged = await addUntilKilled(first.origin, owner.token, () => first.kill());

  const second = await startVault({ emulatorOrigin: identity.emulator.origin, dataDir });
  try {
    const ids = await visibleIds(second.origin, owner.token);
    expect(acknowledged.filter((id) => !ids.has(id))).toEqual([]);
  } finally {
    await second.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
}, 60_000);
