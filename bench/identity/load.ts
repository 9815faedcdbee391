// The identity benchmark: what junk bearer tokens cost the released service
// (no emulator) and whom they reach, against the signing stand-in for the
// identity provider on loopback. Three figures:
//  1. in process (bench/identity/refusal_floor.cpp): microseconds for the gate
//     to refuse a forged but well-formed RS256 token, beside cheaper refusals;
//  2. 10,000 junk tokens of every kind sent to the service: how many reached
//     the provider (the goal is none) and the service's CPU per refusal;
//  3. how long a valid token takes to be accepted, a new user's first request
//     and then a kept one, while 1,000 junk tokens a second arrive from the
//     same address, beside the same without the junk.
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, rmSync } from 'node:fs';
import { Agent, request } from 'node:http';
import { dirname, join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { cpuSeconds } from '../../scripts/lib/processes';
import { startVault } from '../../tests/vault-api/harness';
import { idTokenClaims, unsignedToken } from '../../tests/vault-api/id-tokens';
import { SigningIdentity } from '../../tests/vault-api/signing-identity';
import { median } from '../statistics';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
const floorBinary = join(root, 'build/release/bench/identity-refusal-floor');
const floorSamples = 5;
const junkCount = 10_000;
const junkPerSecond = 1_000;
const samples = 40;

interface Floor {
  forgedSignatureMicros: number;
  unknownKeyMicros: number;
  badClaimsMicros: number;
  malformedMicros: number;
  acceptedCachedMicros: number;
}

/** GET /api/auth/me with `token` on a keep-alive connection of `agent`: status and ms. */
function me(agent: Agent, origin: string, token: string): Promise<{ status: number; ms: number }> {
  const started = performance.now();
  return new Promise((resolve, reject) => {
    const req = request(
      `${origin}/api/auth/me`,
      { agent, headers: { Authorization: `Bearer ${token}` } },
      (res) => {
        res.resume();
        res.on('end', () =>
          resolve({ status: res.statusCode ?? 0, ms: performance.now() - started }),
        );
      },
    );
    req.on('error', reject);
    req.end();
  });
}

const percentile = (values: number[], p: number) =>
  [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))] ??
  0;
const ms = (values: number[]) =>
  `p50 ${median(values).toFixed(2)} ms, p95 ${percentile(values, 0.95).toFixed(2)} ms`;

if (!existsSync(floorBinary)) throw new Error(`${floorBinary} is not built; run make build`);
// This machine's speed drifts for seconds at a time: the fastest of runs a second apart.
const floorRuns: Floor[] = [];
for (let run = 0; run < floorSamples; run += 1) {
  if (run) await new Promise((resolve) => setTimeout(resolve, 1000));
  floorRuns.push(JSON.parse(execFileSync(floorBinary, { encoding: 'utf8' })) as Floor);
}
const fastest = (pick: (floor: Floor) => number) => Math.min(...floorRuns.map(pick)).toFixed(2);
console.log('identity benchmark: the release build against a signing stand-in, loopback');
console.log(
  `1. in process, TokenGate::check (median µs per check, fastest of ${floorSamples} runs): ` +
    `forged RS256 signature ${fastest((f) => f.forgedSignatureMicros)} µs; ` +
    `unknown key id ${fastest((f) => f.unknownKeyMicros)}, ` +
    `bad claims ${fastest((f) => f.badClaimsMicros)}, ` +
    `malformed ${fastest((f) => f.malformedMicros)}; ` +
    `accepted with the user's lookup kept ${fastest((f) => f.acceptedCachedMicros)}`,
);

const provider = await SigningIdentity.start();
const vault = await startVault({ emulatorOrigin: undefined, args: provider.vaultArgs() });
const junkAgent = new Agent({ keepAlive: true, maxSockets: 16 });
const validAgent = new Agent({ keepAlive: true, maxSockets: 1 });
try {
  const published = provider.published[0]?.id ?? '';
  const forged = () => randomBytes(256).toString('base64url');
  const kinds: ((i: number) => string)[] = [
    // Well-formed, a published key id, a signature no key made: the dearest to refuse.
    (i) => provider.token(`victim-${i}`, { signature: forged, header: { kid: published } }),
    (i) => provider.token(`victim-${i}`, { signature: forged, header: { kid: `made-up-${i}` } }),
    (i) => unsignedToken(idTokenClaims(`victim-${i}`)),
    (i) => provider.token(`victim-${i}`, { signature: forged, changes: { aud: 'other' } }),
    (i) => `junk.${i}`,
  ];
  const junk = (i: number) => kinds[i % kinds.length]?.(i) ?? '';
  const tokens = Array.from({ length: junkCount }, (_, i) => junk(i));

  // Warm: the keys fetched, the connections open.
  const warm = provider.user('warm');
  if ((await me(validAgent, vault.origin, warm.token)).status !== 200) throw new Error('no 200');

  const pid = vault.child.pid ?? 0;
  const [lookups, fetches, cpu] = [provider.lookups, provider.certificateFetches, cpuSeconds(pid)];
  const statuses = new Map<number, number>();
  const started = performance.now();
  let next = 0;
  await Promise.all(
    Array.from({ length: 16 }, async () => {
      while (next < tokens.length) {
        const { status } = await me(junkAgent, vault.origin, tokens[next++] ?? '');
        statuses.set(status, (statuses.get(status) ?? 0) + 1);
      }
    }),
  );
  const seconds = (performance.now() - started) / 1000;
  const cpuMicros = ((cpuSeconds(pid) - cpu) * 1e6) / junkCount;
  console.log(
    `2. ${junkCount} junk tokens (5 kinds, 16 at a time): ${provider.lookups - lookups} provider ` +
      `lookups, ${provider.certificateFetches - fetches} certificate fetch(es); answers ` +
      `${[...statuses].map(([status, count]) => `${count}× ${status}`).join(', ')}; ` +
      `${(junkCount / seconds).toFixed(0)} per second; service CPU ${cpuMicros.toFixed(0)} µs ` +
      'per junk request (HTTP included)',
  );

  /** `samples` new users: the first request of each, then a second with the lookup kept. */
  async function validTokens(): Promise<{ first: number[]; kept: number[] }> {
    const first: number[] = [];
    const kept: number[] = [];
    for (let i = 0; i < samples; i += 1) {
      const user = provider.user('valid');
      const a = await me(validAgent, vault.origin, user.token);
      const b = await me(validAgent, vault.origin, user.token);
      if (a.status !== 200 || b.status !== 200) throw new Error(`valid token got ${a.status}`);
      first.push(a.ms);
      kept.push(b.ms);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return { first, kept };
  }

  const quiet = await validTokens();
  let sent = 0;
  let refused = 0;
  const junkLookups = provider.lookups;
  const floodStarted = performance.now();
  // Each tick sends what the rate owes by now, so timer drift cannot lower it.
  const flood = setInterval(() => {
    const due = Math.floor(((performance.now() - floodStarted) * junkPerSecond) / 1000);
    while (sent < due) {
      void me(junkAgent, vault.origin, tokens[sent++ % tokens.length] ?? '').then(({ status }) => {
        if (status === 401) refused += 1;
      });
    }
  }, 10);
  // The flood runs a second before the first valid token, so that it is steady.
  await new Promise((resolve) => setTimeout(resolve, 1_000));
  const loud = await validTokens();
  clearInterval(flood);
  const floodSeconds = (performance.now() - floodStarted) / 1000;
  await new Promise((resolve) => setTimeout(resolve, 200));
  console.log(
    `3. a valid token (${samples} new users), quiet: first request ${ms(quiet.first)}; ` +
      `lookup kept ${ms(quiet.kept)}`,
  );
  console.log(
    `   while ${(sent / floodSeconds).toFixed(0)} junk tokens a second arrive from the same ` +
      `address: first request ${ms(loud.first)}; lookup kept ${ms(loud.kept)}; ` +
      `${refused} of ${sent} junk answered 401, ` +
      `${provider.lookups - junkLookups - samples} provider lookups for junk`,
  );
} finally {
  junkAgent.destroy();
  validAgent.destroy();
  await vault.stop();
  rmSync(vault.dataDir, { recursive: true, force: true });
  await provider.stop();
}
