// The vault benchmark: one user with 200 accounts, GET
// /api/accounts?includeCodes=true from 1, 8 and 32 concurrent keep-alive
// clients on loopback, each level for a fixed time; requests per second and
// latency percentiles, beside the in-process floor of computing the same 200
// codes (bench/vault/codes_floor.cpp), as a ratio.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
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
  mean: number;
}

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))] ?? NaN;
}

async function measure(url: string, token: string, clients: number): Promise<Level> {
  const latencies: number[] = [];
  const deadline = performance.now() + secondsPerLevel * 1000;
  const started = performance.now();
  await Promise.all(
    Array.from({ length: clients }, async () => {
      while (performance.now() < deadline) {
        const t0 = performance.now();
        const response = await fetch(url, {
          headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
        });
        await response.arrayBuffer();
        if (response.status !== 200) throw new Error(`status ${response.status}`);
        latencies.push(performance.now() - t0);
      }
    }),
  );
  const elapsed = (performance.now() - started) / 1000;
  latencies.sort((a, b) => a - b);
  return {
    clients,
    requests: latencies.length,
    perSecond: latencies.length / elapsed,
    p50: percentile(latencies, 0.5),
    p99: percentile(latencies, 0.99),
    mean: latencies.reduce((sum, x) => sum + x, 0) / latencies.length,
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
  await measure(url, user.token, 4); // warm-up: token cache, connections, page cache

  const floorMs = floor.openAndTotpMicros / 1000;
  console.log(`vault benchmark: ${accounts} accounts, ${secondsPerLevel} s per level, loopback`);
  console.log(
    `floor (in process, 200 codes): ${floor.totpMicros.toFixed(0)} µs TOTP only, ` +
      `${floor.openAndTotpMicros.toFixed(0)} µs with opening the sealed keys`,
  );
  console.log('clients  requests   req/s   p50 ms   p99 ms   mean ms   mean / floor');
  for (const clients of levels) {
    const level = await measure(url, user.token, clients);
    console.log(
      [
        String(level.clients).padStart(7),
        String(level.requests).padStart(9),
        level.perSecond.toFixed(0).padStart(7),
        level.p50.toFixed(2).padStart(8),
        level.p99.toFixed(2).padStart(8),
        level.mean.toFixed(2).padStart(9),
        `${(level.mean / floorMs).toFixed(1)}×`.padStart(14),
      ].join(' '),
    );
  }
} finally {
  await stack.stop();
}
