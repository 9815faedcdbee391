// Two instances on one PostgreSQL database writing events at once leave one
// chain: the writers' advisory lock orders every link, so neither instance can
// link to a tip the other has moved on from.
import { randomBytes } from 'node:crypto';
import { rmSync } from 'node:fs';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { startIdentityEmulator, type IdentityEmulator } from '../../scripts/lib/identity-emulator';
import {
  createDatabase,
  sharedServerVariable,
  startPostgres,
  type PostgresCluster,
} from '../../scripts/lib/postgres';
import {
  call,
  draft,
  Identity,
  projectId,
  startInstances,
  uniqueEmail,
  vaultCommand,
  type VaultProcess,
} from './harness';

let emulator: IdentityEmulator;
let ownCluster: PostgresCluster | undefined; // when the run shares none
let database = '';
let instances: VaultProcess[] = [];

beforeAll(async () => {
  emulator = await startIdentityEmulator({ projectId });
  const shared = process.env[sharedServerVariable];
  if (!shared) ownCluster = await startPostgres();
  const server = shared ?? ownCluster?.server ?? '';
  database = await createDatabase(server, `chain_${randomBytes(6).toString('hex')}`);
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

it('keeps one intact chain while both instances write events at once', async () => {
  const identity = new Identity(emulator);
  const people = await Promise.all(
    [0, 1, 2, 3].map((i) => identity.createUser(uniqueEmail(`writer${i}`))),
  );
  const written = await Promise.all(
    people.map(async (person, i) => {
      const origin = instances[i % 2]?.origin ?? '';
      let events = 0;
      for (let n = 0; n < 15; n += 1) {
        const added = await call(origin, 'POST', '/accounts', {
          token: person.token,
          body: draft({ name: `w${i}-${n}` }),
        });
        expect(added.status).toBe(201);
        events += 1;
      }
      return events;
    }),
  );
  const checked = await vaultCommand(['verify-events', '--database', database]);
  expect(checked.code, checked.stdout + checked.stderr).toBe(0);
  expect(checked.stdout).toBe(`intact: ${written.reduce((a, b) => a + b, 0)} events\n`);
  for (const vault of instances) {
    const answer = await call(vault.origin, 'GET', '/events/verification', {
      token: people[0]?.token,
    });
    expect(answer.body).toEqual({ intact: true, events: 15 });
  }
});
