// The vault benchmark: one user with 200 accounts, GET
// /api/accounts?includeCodes=true from 1, 8 and 32 concurrent keep-alive
// clients (wrk) on loopback, each level for a fixed time; requests per second,
// latency percentiles and the service's own CPU time per request, beside the
// in-process floor of computing the same 200 codes
// (bench/vault/codes_floor.cpp), as a ratio. Three configurations, one after
// the other: the default SQLite file, PostgreSQL (a throwaway cluster), and two
// instances on one PostgreSQL database with the clients split between them.
// For PostgreSQL the database server's CPU per request is shown too.
import { execFile, execFileSync } from 'node:child_process';
import { existsSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { startIdentityEmulator } from '../../scripts/lib/identity-emulator';
import { createDatabase, startPostgres, type PostgresCluster } from '../../scripts/lib/postgres';
import { cpuSeconds, processTree } from '../../scripts/lib/processes';
import {
  call,
  draft,
  Identity,
  projectId,
  startInstances,
  startVault,
  uniqueEmail,
  type VaultProcess,
} from '../../tests/vault-api/harness';

const run = promisify(execFile);
const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
const floorBinary = join(root, 'build/release/bench/vault-codes-floor');
const floorSamples = 5;
const accounts = 200;
const levels = [1, 8, 32];
const secondsPerLevel = Number(process.env.BENCH_SECONDS ?? 5);

interface Level {
  clients: number;
  requests: number;
  perSecond: number;
  p50: number;
  p99: number;
  /** The services' own CPU time per request, user and system, in ms. */
  cpuPerRequest: number;
  /** The database server's CPU time per request (PostgreSQL only), in ms. */
  databasePerRequest?: number;
}

/** A wrk latency figure ("812.00us", "1.20ms", "2.01s") in ms. */
function wrkMs(text: string): number {
  const [, value, unit] = /^([\d.]+)(us|ms|s)$/.exec(text) ?? [];
  const scale = unit === 'us' ? 0.001 : unit === 's' ? 1000 : 1;
  return Number(value) * scale;
}

/** CPU seconds used so far by the processes and all their descendants. */
function treeCpu(pids: number[]): number {
  return pids.flatMap(processTree).reduce((sum, pid) => sum + cpuSeconds(pid), 0);
}

/** One wrk (one thread: the load generator's own CPU stays small) on one instance. */
async function wrk(url: string, token: string, clients: number): Promise<string> {
  const args = ['-t1', `-c${clients}`, `-d${secondsPerLevel}s`, '--latency'];
  const { stdout } = await run('wrk', [...args, '-H', `Authorization: Bearer ${token}`, url]);
  if (/Non-2xx/.test(stdout)) throw new Error(`wrk saw failed requests:\n${stdout}`);
  return stdout;
}

/**
 * `clients` keep-alive connections split evenly over the instances, all at
 * once. Latencies are the slowest instance's percentiles.
 */
async function measure(
  vaults: VaultProcess[],
  token: string,
  clients: number,
  databasePid?: number,
): Promise<Level> {
  const each = Math.max(1, Math.round(clients / vaults.length));
  const pids = vaults.map((vault) => vault.child.pid ?? 0);
  const cpuBefore = treeCpu(pids);
  const databaseBefore = databasePid ? treeCpu([databasePid]) : 0;
  const outputs = await Promise.all(
    vaults.map((vault) => wrk(`${vault.origin}/api/accounts?includeCodes=true`, token, each)),
  );
  const cpu = treeCpu(pids) - cpuBefore;
  const databaseCpu = databasePid ? treeCpu([databasePid]) - databaseBefore : 0;
  const sum = (pattern: RegExp) =>
    outputs.reduce((total, output) => total + Number(pattern.exec(output)?.[1]), 0);
  const latency = (percent: string) =>
    Math.max(
      ...outputs.map((output) =>
        wrkMs(new RegExp(`^\\s+${percent}%\\s+(\\S+)`, 'm').exec(output)?.[1] ?? 'NaN'),
      ),
    );
  const requests = sum(/(\d+) requests in/);
  return {
    clients: each * vaults.length,
    requests,
    perSecond: sum(/Requests\/sec:\s+([\d.]+)/),
    p50: latency('50'),
    p99: latency('99'),
    cpuPerRequest: (cpu * 1000) / requests,
    databasePerRequest: databasePid ? (databaseCpu * 1000) / requests : undefined,
  };
}

if (!existsSync(floorBinary)) throw new Error(`${floorBinary} is not built; run make build`);
interface Floor {
  totpMicros: number;
  openAndTotpMicros: number;
}
// This machine's speed drifts by half for seconds at a time: the floor is the
// fastest of runs a second apart, so one slow moment does not set the ratio;
// the fastest is also the harder floor to come near.
const floorRuns: Floor[] = [];
for (let run = 0; run < floorSamples; run += 1) {
  if (run) await new Promise((resolve) => setTimeout(resolve, 1000));
  floorRuns.push(JSON.parse(execFileSync(floorBinary, { encoding: 'utf8' })) as Floor);
}
const floor: Floor = {
  totpMicros: Math.min(...floorRuns.map((run) => run.totpMicros)),
  openAndTotpMicros: Math.min(...floorRuns.map((run) => run.openAndTotpMicros)),
};
const floorMs = floor.openAndTotpMicros / 1000;

/** Fills the store through the first instance, warms every instance, then runs each level. */
async function bench(
  name: string,
  identity: Identity,
  vaults: VaultProcess[],
  databasePid?: number,
): Promise<void> {
  const [first] = vaults;
  if (!first) throw new Error('no instance');
  const user = await identity.createUser(uniqueEmail('bench'));
  for (let i = 0; i < accounts; i += 1) {
    await call(first.origin, 'POST', '/accounts', {
      token: user.token,
      body: draft({ name: `Account ${i}` }),
    });
  }
  for (const vault of vaults) {
    const check = await call(vault.origin, 'GET', '/accounts?includeCodes=true', {
      token: user.token,
    });
    if (check.body.length !== accounts) throw new Error(`expected ${accounts} accounts`);
  }
  await measure(vaults, user.token, 4 * vaults.length); // warm-up: token cache, connections

  console.log(`\n${name}`);
  console.log(
    'clients  requests   req/s   p50 ms   p99 ms   service CPU/request ms   / floor' +
      (databasePid ? '   database CPU/request ms' : ''),
  );
  for (const clients of levels) {
    const level = await measure(vaults, user.token, clients, databasePid);
    console.log(
      [
        String(level.clients).padStart(7),
        String(level.requests).padStart(9),
        level.perSecond.toFixed(0).padStart(7),
        level.p50.toFixed(2).padStart(8),
        level.p99.toFixed(2).padStart(8),
        level.cpuPerRequest.toFixed(3).padStart(24),
        `${(level.cpuPerRequest / floorMs).toFixed(1)}×`.padStart(8),
        ...(level.databasePerRequest === undefined
          ? []
          : [level.databasePerRequest.toFixed(3).padStart(25)]),
      ].join(' '),
    );
  }
}

/** Stops the instances and removes their data folders. */
async function stopAll(vaults: VaultProcess[]): Promise<void> {
  for (const vault of vaults) {
    await vault.stop();
    rmSync(vault.dataDir, { recursive: true, force: true });
  }
}

console.log(`vault benchmark: ${accounts} accounts, ${secondsPerLevel} s per level, loopback`);
console.log(
  `floor (in process, 200 codes, fastest of ${floorSamples} runs): ` +
    `${floor.totpMicros.toFixed(0)} µs TOTP only, ` +
    `${floor.openAndTotpMicros.toFixed(0)} µs with opening the sealed keys`,
);
const emulator = await startIdentityEmulator({ projectId });
let cluster: PostgresCluster | undefined;
try {
  const identity = new Identity(emulator);
  const sqlite = [await startVault({ emulatorOrigin: emulator.origin })];
  try {
    await bench('SQLite (the default)', identity, sqlite);
  } finally {
    await stopAll(sqlite);
  }

  cluster = await startPostgres();
  for (const count of [1, 2]) {
    const database = await createDatabase(cluster.server, `bench_${count}`);
    const vaults = await startInstances({ emulatorOrigin: emulator.origin, database }, count);
    try {
      const name =
        count === 1
          ? 'PostgreSQL, one instance'
          : `PostgreSQL, ${count} instances on one database (clients split between them)`;
      await bench(name, identity, vaults, cluster.pid);
    } finally {
      await stopAll(vaults);
    }
  }
} finally {
  await cluster?.stop();
  await emulator.stop();
}
