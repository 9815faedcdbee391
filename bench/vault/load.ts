// The vault benchmark: one user with 200 accounts, GET
// /api/accounts?includeCodes=true from 1, 8 and 32 concurrent keep-alive
// clients (wrk) on loopback, each level for a fixed time; requests per second,
// latency percentiles and the service's own CPU time per request, beside the
// in-process floor of computing the same 200 codes
// (bench/vault/codes_floor.cpp), as a ratio.
import { execFile, execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { cpuSeconds } from '../../scripts/lib/processes';
import { call, draft, startStack, uniqueEmail } from '../../tests/vault-api/harness';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
const floorBinary = join(root, 'build/release/bench/vault-codes-floor');
const accounts = 200;
const levels = [1, 8, 32];
const secondsPerLevel = Number(process.env.BENCH_SECONDS ?? 5);

interface Level {
  clients: number;
  requests: number;
  perSecond: number;
  p50: number;
  p99: number;
  /** The service's own CPU time per request, user and system, in ms. */
  cpuPerRequest: number;
}

/** A wrk latency figure ("812.00us", "1.20ms", "2.01s") in ms. */
function wrkMs(text: string): number {
  const [, value, unit] = /^([\d.]+)(us|ms|s)$/.exec(text) ?? [];
  const scale = unit === 'us' ? 0.001 : unit === 's' ? 1000 : 1;
  return Number(value) * scale;
}

/**
 * `clients` keep-alive connections from wrk (one thread: the load generator
 * is a C program, so its own CPU stays small and out of the service's figure).
 * Run without blocking: the service's request log goes on arriving on the
 * pipe this process reads, and a pipe left full would hold the service up.
 */
async function measure(
  url: string,
  token: string,
  servicePid: number,
  clients: number,
): Promise<Level> {
  const cpuBefore = cpuSeconds(servicePid);
  const { stdout: output } = await promisify(execFile)(
    'wrk',
    [
      '-t1',
      `-c${clients}`,
      `-d${secondsPerLevel}s`,
      '--latency',
      '-H',
      `Authorization: Bearer ${token}`,
      url,
    ],
    { encoding: 'utf8' },
  );
  const cpu = cpuSeconds(servicePid) - cpuBefore;
  if (/Non-2xx/.test(output)) throw new Error(`wrk saw failed requests:\n${output}`);
  const requests = Number(/(\d+) requests in/.exec(output)?.[1]);
  const latency = (percent: string) =>
    wrkMs(new RegExp(`^\\s+${percent}%\\s+(\\S+)`, 'm').exec(output)?.[1] ?? 'NaN');
  return {
    clients,
    requests,
    perSecond: Number(/Requests\/sec:\s+([\d.]+)/.exec(output)?.[1]),
    p50: latency('50'),
    p99: latency('99'),
    cpuPerRequest: (cpu * 1000) / requests,
  };
}

if (!existsSync(floorBinary)) throw new Error(`${floorBinary} is not built; run make build`);
const floor = JSON.parse(execFileSync(floorBinary, { encoding: 'utf8' })) as {
  totpMicros: number;
  openAndTotpMicros: number;
};

const stack = await startStack();
try {
  const user = await stack.identity.createUser(uniqueEmail('bench'));
  for (let i = 0; i < accounts; i += 1) {
    await call(stack.vault.origin, 'POST', '/accounts', {
      token: user.token,
      body: draft({ name: `Account ${i}` }),
    });
  }
  const url = `${stack.vault.origin}/api/accounts?includeCodes=true`;
  const check = await call(stack.vault.origin, 'GET', '/accounts?includeCodes=true', {
    token: user.token,
  });
  if (check.body.length !== accounts) throw new Error(`expected ${accounts} accounts`);
  const servicePid = stack.vault.child.pid ?? 0;
  await measure(url, user.token, servicePid, 4); // warm-up: token cache, connections, page cache

  const floorMs = floor.openAndTotpMicros / 1000;
  console.log(`vault benchmark: ${accounts} accounts, ${secondsPerLevel} s per level, loopback`);
  console.log(
    `floor (in process, 200 codes): ${floor.totpMicros.toFixed(0)} µs TOTP only, ` +
      `${floor.openAndTotpMicros.toFixed(0)} µs with opening the sealed keys`,
  );
  console.log('clients  requests   req/s   p50 ms   p99 ms   service CPU/request ms   / floor');
  for (const clients of levels) {
    const level = await measure(url, user.token, servicePid, clients);
    console.log(
      [
        String(level.clients).padStart(7),
        String(level.requests).padStart(9),
        level.perSecond.toFixed(0).padStart(7),
        level.p50.toFixed(2).padStart(8),
        level.p99.toFixed(2).padStart(8),
        level.cpuPerRequest.toFixed(3).padStart(24),
        `${(level.cpuPerRequest / floorMs).toFixed(1)}×`.padStart(8),
      ].join(' '),
    );
  }
} finally {
  await stack.stop();
}
