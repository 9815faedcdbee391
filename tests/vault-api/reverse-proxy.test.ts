// The vault behind the nginx configuration the package ships, as operators run
// it: each client is held to its own share of requests in progress by the
// address nginx forwards, a client cannot pick that address itself, many
// clients' connections through the one proxy are not one client's share, and
// the proxy's name is the only one answered.
import { request } from 'node:https';
import { createServer, type ServerResponse } from 'node:http';
import { rmSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { freePort } from '../../scripts/lib/free-port';
import { projectId, startVault, type VaultProcess } from './harness';
import { startReverseProxy, type ReverseProxy } from './reverse-proxy';

// The service's share per client (ServerLimits::requestsPerClient).
const share = 64;

/** A stand-in for the emulator's lookup that holds every answer until released. */
class HeldIdentity {
  private held: Array<() => void> = [];
  private open = false;
  readonly server = createServer((req, res) => {
    let text = '';
    req.on('data', (chunk: Buffer) => (text += chunk.toString()));
    req.on('end', () => {
      const token = String((JSON.parse(text) as { idToken?: string }).idToken);
      const { sub } = JSON.parse(
        Buffer.from(token.split('.')[1] ?? '', 'base64url').toString(),
      ) as {
        sub: string;
      };
      const answer = () => this.answer(res, sub);
      if (this.open) answer();
      else this.held.push(answer);
    });
  });

  async start(): Promise<string> {
    const port = await freePort();
    await new Promise<void>((resolve) => this.server.listen(port, '127.0.0.1', resolve));
    return `http://127.0.0.1:${port}`;
  }

  hold(): void {
    this.open = false;
  }

  release(): void {
    this.open = true;
    for (const answer of this.held.splice(0)) answer();
  }

  private answer(res: ServerResponse, uid: string): void {
    res.writeHead(200, { 'Content-Type': 'application/json' }).end(
      JSON.stringify({
        users: [{ localId: uid, email: `${uid}@example.com`, emailVerified: true }],
      }),
    );
  }
}

let issued = 0;
/** An emulator-style token of a user of its own, so no cached verdict answers for it. */
function freshToken(): string {
  issued += 1;
  const uid = `client-${issued}`;
  const now = Math.floor(Date.now() / 1000);
  const part = (value: unknown) => Buffer.from(JSON.stringify(value)).toString('base64url');
  return `${part({ alg: 'none' })}.${part({
    iss: `https://securetoken.google.com/${projectId}`,
    aud: projectId,
    sub: uid,
    iat: now,
    auth_time: now,
    exp: now + 3600,
  })}.`;
}

interface Sent {
  /** The loopback address the client connects to nginx from. */
  from: string;
  forwardedFor?: string;
  host?: string;
}

const identity = new HeldIdentity();
let vault: VaultProcess;
let proxy: ReverseProxy;

/** GET /api/auth/me through nginx over HTTPS, on a connection of its own; resolves to the status. */
function me({ from, forwardedFor, host }: Sent): Promise<{ status: number; code?: string }> {
  return new Promise((resolve, reject) => {
    const req = request(
      {
        host: '127.0.0.1',
        port: proxy.port,
        localAddress: from,
        servername: proxy.name,
        ca: proxy.certificate,
        agent: false,
        path: '/api/auth/me',
        headers: {
          Host: host ?? proxy.name,
          Authorization: `Bearer ${freshToken()}`,
          ...(forwardedFor ? { 'X-Forwarded-For': forwardedFor } : {}),
        },
      },
      (res) => {
        let text = '';
        res.on('data', (chunk: Buffer) => (text += chunk.toString()));
        res.on('end', () => {
          let code: string | undefined;
          try {
            code = (JSON.parse(text) as { code?: string }).code;
          } catch {
            code = undefined;
          }
          resolve({ status: res.statusCode ?? 0, code });
        });
      },
    );
    req.on('error', reject);
    req.end();
  });
}

/** Those of `pending` that settle within `ms`, in the order they settled. */
async function settleWithin<T>(pending: Array<Promise<T>>, ms: number): Promise<T[]> {
  const settled: T[] = [];
  for (const promise of pending) void promise.then((value) => settled.push(value));
  await new Promise((resolve) => setTimeout(resolve, ms));
  return settled;
}

/** Statuses counted: { 200: n, 429: m }. */
function tally(answers: Array<{ status: number }>): Record<number, number> {
  const counts: Record<number, number> = {};
  for (const { status } of answers) counts[status] = (counts[status] ?? 0) + 1;
  return counts;
}

beforeAll(async () => {
  const emulatorOrigin = await identity.start();
  vault = await startVault({
    emulatorOrigin,
    args: ['--public-host', 'localhost', '--trusted-proxy', '127.0.0.1'],
  });
  proxy = await startReverseProxy(Number(new URL(vault.origin).port));
}, 30_000);

afterAll(async () => {
  identity.release();
  await proxy?.stop();
  await vault?.stop();
  if (vault) rmSync(vault.dataDir, { recursive: true, force: true });
  identity.server.closeAllConnections();
  await new Promise((resolve) => identity.server.close(resolve));
});

describe('behind the shipped nginx configuration', () => {
  it('holds each forwarded client to its own share, over more connections than one client may open', async () => {
    identity.hold();
    // Every request waits at the provider, so all are in progress at once.
    const first = Array.from({ length: share + 6 }, () => me({ from: '127.0.0.2' }));
    const settled = await settleWithin(first, 3_000);
    expect(tally(settled)).toEqual({ 429: 6 });
    const other = me({ from: '127.0.0.3' });
    expect(await settleWithin([other], 1_000)).toEqual([]);
    identity.release();
    expect(tally(await Promise.all([...first, other]))).toEqual({ 200: share + 1, 429: 6 });
  }, 30_000);

  it('counts a client that forges X-Forwarded-For by the address nginx saw', async () => {
    identity.hold();
    const forged = Array.from({ length: share + 6 }, (_, i) =>
      me({ from: '127.0.0.4', forwardedFor: `198.51.100.${i + 1}` }),
    );
    const refused = await settleWithin(forged, 3_000);
    expect(tally(refused)).toEqual({ 429: 6 });
    for (const answer of refused) expect(answer.code).toBe('too-many-requests');
    identity.release();
    expect(tally(await Promise.all(forged))).toEqual({ 200: share, 429: 6 });
  }, 30_000);

  it('answers only the name the proxy serves', async () => {
    identity.release();
    expect(await me({ from: '127.0.0.5' })).toEqual({ status: 200, code: undefined });
    expect(await me({ from: '127.0.0.5', host: 'attacker.example' })).toEqual({
      status: 421,
      code: 'unknown-host',
    });
  });
});
