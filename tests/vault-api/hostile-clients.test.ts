// Hostile clients against the real service: bodies over the limit however they
// are framed, compressed bodies, many slow clients, a restart on a port with
// TIME-WAIT sockets, a second process on the bound port, the headers that keep
// answers out of caches, and emulator mode's loopback rule.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { connect, type Socket } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { type Transform } from 'node:stream';
import { constants, createBrotliCompress, createDeflate, createGzip } from 'node:zlib';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { freePort } from '../../scripts/lib/free-port';
import {
  call,
  draft,
  startStack,
  startVault,
  uniqueEmail,
  vaultBinary,
  type Stack,
  type TestUser,
} from './harness';

const limit = 64 * 1024;
const mebibyte = 1024 * 1024;

let stack: Stack;
let owner: TestUser;
let port: number;

beforeAll(async () => {
  stack = await startStack();
  owner = await stack.identity.createUser(uniqueEmail('owner'));
  port = Number(new URL(stack.vault.origin).port);
}, 90_000);
afterAll(async () => {
  await stack?.stop();
});

/** The most memory the process has held so far (VmHWM), in MiB. */
function peakMemory(pid: number): number {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/^VmHWM:\s+(\d+) kB/m.exec(status)?.[1]) / 1024;
}

interface RawAnswer {
  status: number;
  headers: Map<string, string>;
  body: string;
}

/** A connection to the vault's port, optionally from another loopback address. */
function open(localAddress = '127.0.0.1'): Promise<Socket> {
  return new Promise((resolve, reject) => {
    const socket = connect({ host: '127.0.0.1', port, localAddress });
    socket.once('connect', () => resolve(socket));
    socket.once('error', reject);
  });
}

/** The first answer on `socket`; rejects if the connection ends before a whole one. */
function answerOn(socket: Socket): Promise<RawAnswer> {
  return new Promise((resolve, reject) => {
    let data = Buffer.alloc(0);
    const onData = (chunk: Buffer) => {
      data = Buffer.concat([data, chunk]);
      const headEnd = data.indexOf('\r\n\r\n');
      if (headEnd < 0) return;
      const [statusLine = '', ...lines] = data
        .subarray(0, headEnd)
        .toString('latin1')
        .split('\r\n');
      const headers = new Map(
        lines.map((line) => {
          const colon = line.indexOf(':');
          return [line.slice(0, colon).trim().toLowerCase(), line.slice(colon + 1).trim()];
        }),
      );
      const length = Number(headers.get('content-length') ?? 0);
      if (data.length < headEnd + 4 + length) return;
      done();
      const body = data.subarray(headEnd + 4, headEnd + 4 + length).toString('utf8');
      resolve({ status: Number(statusLine.split(' ')[1]), headers, body });
    };
    const onClose = () => {
      done();
      reject(new Error(`closed before an answer; got ${JSON.stringify(data.toString('latin1'))}`));
    };
    const done = () => {
      socket.off('data', onData);
      socket.off('close', onClose);
    };
    socket.on('data', onData);
    socket.on('close', onClose);
    // A write after the service closed its side fails; the answer already read counts.
    socket.on('error', () => {});
  });
}

/** Writes `piece` up to `times` times with back-pressure; stops once `stop()` holds. */
async function pump(
  socket: Socket,
  piece: Buffer,
  times: number,
  stop: () => boolean,
): Promise<number> {
  let sent = 0;
  for (let i = 0; i < times && !stop() && !socket.destroyed; i += 1) {
    const flushed = socket.write(piece);
    sent += piece.length;
    if (!flushed) {
      const writable = await new Promise<boolean>((resolve) => {
        const settle = (value: boolean) => () => {
          socket.off('drain', onDrain);
          socket.off('close', onClose);
          resolve(value);
        };
        const onDrain = settle(true);
        const onClose = settle(false);
        socket.once('drain', onDrain);
        socket.once('close', onClose);
      });
      if (!writable) break;
    }
  }
  return sent;
}

/** A request head for the vault; `headers` are complete header lines. */
const head = (method: string, path: string, headers: string[]) =>
  `${method} /api${path} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n${headers.map((h) => `${h}\r\n`).join('')}\r\n`;

/** `mebibytes` MiB of JSON-ish text through a compressor, streamed (the input is never whole). */
async function compressedBomb(compressor: Transform, mebibytes: number): Promise<Buffer> {
  const output: Buffer[] = [];
  compressor.on('data', (chunk: Buffer) => output.push(chunk));
  const ended = new Promise((resolve) => compressor.once('end', resolve));
  const piece = Buffer.alloc(mebibyte, 'a');
  compressor.write('{"name":"');
  for (let i = 0; i < mebibytes; i += 1) {
    if (!compressor.write(piece)) await new Promise((resolve) => compressor.once('drain', resolve));
  }
  compressor.end('"}');
  await ended;
  return Buffer.concat(output);
}

function expectFailure(answer: RawAnswer, status: number, code: string) {
  expect(answer.status, answer.body).toBe(status);
  expect(JSON.parse(answer.body)).toEqual({ code, error: expect.any(String) });
}

describe('bodies over the limit and compressed bodies', () => {
  let startPeak: number;
  beforeAll(() => {
    startPeak = peakMemory(stack.vault.child.pid ?? 0);
  });
  // The fault held the whole body: a 300 MiB body raised the peak by about 500 MB.
  const generousRise = 48;

  /** Offers a 300 MiB chunked body, one reused 1 MiB chunk at a time, until answered. */
  async function chunkedAttack(): Promise<{ answer: RawAnswer; sent: number }> {
    const socket = await open();
    const answer = answerOn(socket);
    let answered = false;
    void answer.then(
      () => (answered = true),
      () => (answered = true),
    );
    socket.write(
      head('POST', '/accounts', ['Content-Type: application/json', 'Transfer-Encoding: chunked']),
    );
    const chunk = Buffer.concat([
      Buffer.from(`${mebibyte.toString(16)}\r\n`),
      Buffer.alloc(mebibyte, 'a'),
      Buffer.from('\r\n'),
    ]);
    const sent = await pump(socket, chunk, 300, () => answered);
    if (!answered && !socket.destroyed) socket.write('0\r\n\r\n');
    return { answer: await answer.finally(() => socket.destroy()), sent };
  }

  it('refuses chunked 300 MiB bodies, three at once, with 413 after the first 64 KiB', async () => {
    const attacks = await Promise.all([chunkedAttack(), chunkedAttack(), chunkedAttack()]);
    const peak = peakMemory(stack.vault.child.pid ?? 0);
    const sent = attacks.map(({ sent: bytes }) => (bytes / mebibyte).toFixed(1)).join(', ');
    console.log(
      `three chunked 300 MiB bodies at once: ${sent} MiB written before the answers; ` +
        `vault peak memory (VmHWM) ${peak.toFixed(1)} MiB, ${startPeak.toFixed(1)} MiB before`,
    );
    for (const { answer } of attacks) expectFailure(answer, 413, 'body-too-large');
    expect(peak - startPeak).toBeLessThan(generousRise);
  }, 60_000);

  it('refuses a long Content-Length at once, without reading the body', async () => {
    const socket = await open();
    const answer = answerOn(socket);
    socket.write(
      head('POST', '/accounts', [
        'Content-Type: application/json',
        `Content-Length: ${300 * mebibyte}`,
      ]),
    );
    socket.write('{"name":"');
    const timeout = new Promise<never>((_, reject) =>
      setTimeout(() => reject(new Error('no answer while the body was not sent')), 3_000),
    );
    const refused = await Promise.race([answer, timeout]).finally(() => socket.destroy());
    expectFailure(refused, 413, 'body-too-large');
  });

  it.each([
    // gzip's ratio tops out near 1:1000, so a bomb under the limit unpacks to about 60 MiB.
    ['gzip', 60, () => createGzip({ level: 9 })],
    ['br', 300, () => createBrotliCompress({ params: { [constants.BROTLI_PARAM_QUALITY]: 5 } })],
    ['deflate', 1, () => createDeflate()],
  ] as const)(
    'refuses a %s body under the limit that unpacks to %i MiB with 415',
    async (encoding, mebibytes, compressor) => {
      const body = await compressedBomb(compressor(), mebibytes);
      expect(body.length).toBeLessThan(limit);
      const socket = await open();
      const answer = answerOn(socket);
      socket.write(
        head('POST', '/accounts', [
          'Content-Type: application/json',
          `Content-Encoding: ${encoding}`,
          `Content-Length: ${body.length}`,
          `Authorization: Bearer ${owner.token}`,
        ]),
      );
      socket.write(body);
      const refused = await answer.finally(() => socket.destroy());
      const peak = peakMemory(stack.vault.child.pid ?? 0);
      console.log(
        `${encoding} body of ${(body.length / 1024).toFixed(1)} KiB unpacking to ${mebibytes} MiB: ` +
          `vault peak memory (VmHWM) ${peak.toFixed(1)} MiB, ${startPeak.toFixed(1)} MiB before`,
      );
      expectFailure(refused, 415, 'unsupported-encoding');
      expect(peak - startPeak).toBeLessThan(generousRise);
    },
  );

  it('still takes an ordinary body and says identity is no encoding', async () => {
    const added = await call(stack.vault.origin, 'POST', '/accounts', {
      token: owner.token,
      body: draft({ name: 'Plain' }),
      headers: { 'Content-Encoding': 'identity' },
    });
    expect(added.status, added.text).toBe(201);
  });
});

describe('answer headers', () => {
  let accountId: string;
  beforeAll(async () => {
    const added = await call(stack.vault.origin, 'POST', '/accounts', {
      token: owner.token,
      body: draft(),
    });
    accountId = String(added.body.id);
    await call(stack.vault.origin, 'POST', `/accounts/${accountId}/credentials`, {
      token: owner.token,
      body: { username: 'u', password: 'p', notes: '' },
    });
  });

  type Request = [string, string, string, { token?: boolean; body?: unknown }, number];
  const requests: Request[] = [
    ['codes', 'GET', '/accounts?includeCodes=true', { token: true }, 200],
    ['one code', 'GET', '/accounts/{id}/code', { token: true }, 200],
    ['login details', 'GET', '/accounts/{id}/credentials', { token: true }, 200],
    ['the profile', 'GET', '/auth/me', { token: true }, 200],
    ['a new account', 'POST', '/accounts', { token: true, body: draft({ name: 'New' }) }, 201],
    ['no token', 'GET', '/accounts', {}, 401],
    ['an unknown path', 'GET', '/nothing-here', { token: true }, 404],
    ['a body over the limit', 'POST', '/accounts', { body: { notes: 'x'.repeat(limit) } }, 413],
  ];

  it.each(requests)(
    'sends %s with no-store and nosniff',
    async (_name, method, path, options, status) => {
      const answer = await call(stack.vault.origin, method, path.replace('{id}', accountId), {
        token: options.token ? owner.token : undefined,
        body: options.body,
      });
      expect(answer.status, answer.text).toBe(status);
      expect(answer.headers.get('cache-control')).toBe('no-store');
      expect(answer.headers.get('x-content-type-options')).toBe('nosniff');
    },
  );

  it('sends the preflight answer with nosniff too', async () => {
    const answer = await fetch(`${stack.vault.origin}/api/accounts`, {
      method: 'OPTIONS',
      headers: { Origin: 'mossgate://localhost', 'Access-Control-Request-Method': 'POST' },
    });
    expect(answer.status).toBe(204);
    expect(answer.headers.get('x-content-type-options')).toBe('nosniff');
  });
});

describe('slow clients', () => {
  const perAddress = 64;

  /** A client that sends a request head one byte every two seconds. */
  async function slowClient(localAddress: string) {
    const socket = await open(localAddress);
    let closed = false;
    socket.on('close', () => (closed = true));
    socket.on('error', () => {});
    socket.write('POST /api/accounts HTTP/1.1\r\nX-Slow: ');
    const timer = setInterval(() => socket.write('a'), 2_000);
    return {
      closed: () => closed,
      end: () => {
        clearInterval(timer);
        socket.destroy();
      },
    };
  }

  it('answers a normal request at once while 80 clients dribble their headers', async () => {
    // One address takes its whole allowance, a second one more, so the service holds 80.
    const clients = await Promise.all([
      ...Array.from({ length: perAddress }, () => slowClient('127.0.0.2')),
      ...Array.from({ length: 16 }, () => slowClient('127.0.0.3')),
    ]);
    try {
      await new Promise((resolve) => setTimeout(resolve, 500));
      // A fresh connection, as a pooled keep-alive one would skip the wait for a worker.
      const started = performance.now();
      const socket = await open();
      const answer = answerOn(socket).catch((error: unknown) => ({
        status: 0,
        body: String(error),
      }));
      socket.write(
        head('GET', '/accounts?includeCodes=true', [`Authorization: Bearer ${owner.token}`]),
      );
      const timeout = new Promise<{ status: number; body: string }>((resolve) =>
        setTimeout(() => resolve({ status: 0, body: 'no answer in 5 s' }), 5_000),
      );
      const normal = await Promise.race([answer, timeout]).finally(() => socket.destroy());
      const elapsed = performance.now() - started;
      console.log(
        `normal request beside ${clients.length} slow clients: ${normal.status || normal.body} after ${elapsed.toFixed(1)} ms`,
      );
      expect(normal.status, normal.body).toBe(200);
      expect(elapsed).toBeLessThan(2_000);
      expect(clients.filter((client) => client.closed())).toHaveLength(0);

      // One more from the full address is turned away without an answer.
      const extra = await open('127.0.0.2');
      const turnedAway = answerOn(extra).then(
        () => 'answered',
        () => 'closed',
      );
      extra.write(head('GET', '/auth/me', []));
      const wait = new Promise((resolve) => setTimeout(() => resolve('still open'), 2_000));
      expect(await Promise.race([turnedAway, wait])).toBe('closed');
      extra.destroy();
    } finally {
      for (const client of clients) client.end();
    }
  }, 20_000);
});

describe('the listening port', () => {
  /** Sockets on `port` in TIME-WAIT, from the kernel's tables. */
  function timeWaitOn(onPort: number): number {
    const hexPort = onPort.toString(16).toUpperCase().padStart(4, '0');
    return ['/proc/net/tcp', '/proc/net/tcp6']
      .flatMap((table) => readFileSync(table, 'utf8').split('\n').slice(1))
      .map((line) => line.trim().split(/\s+/))
      .filter((fields) => fields[1]?.endsWith(`:${hexPort}`) && fields[3] === '06').length;
  }

  it('restarts at once on its port while TIME-WAIT sockets remain, and shares it with nobody', async () => {
    const fixedPort = await freePort();
    const emulatorOrigin = stack.identity.emulator.origin;
    const first = await startVault({ emulatorOrigin, port: fixedPort });
    const dataDir = first.dataDir;
    try {
      // The service closes first after "Connection: close", which leaves TIME-WAIT on its side.
      for (let i = 0; i < 8; i += 1) {
        const socket = connect({ host: '127.0.0.1', port: fixedPort });
        const answer = answerOn(socket);
        socket.write(
          `GET /api/auth/me HTTP/1.1\r\nHost: 127.0.0.1:${fixedPort}\r\nConnection: close\r\n\r\n`,
        );
        expect((await answer).status).toBe(401);
        await new Promise((resolve) => socket.once('close', resolve));
      }
      expect(await first.stop()).toBe(0);
      const timeWait = timeWaitOn(fixedPort);
      console.log(`${timeWait} TIME-WAIT sockets on port ${fixedPort} at the restart`);
      expect(timeWait).toBeGreaterThan(0);

      const second = await startVault({ emulatorOrigin, port: fixedPort, dataDir });
      const rivalData = mkdtempSync(join(tmpdir(), 'mossgate-vault-'));
      try {
        const rival = spawnSync(
          vaultBinary,
          [
            '--listen',
            `127.0.0.1:${fixedPort}`,
            '--data',
            rivalData,
            '--project',
            'demo-mossgate',
            '--identity-emulator',
            emulatorOrigin,
          ],
          { encoding: 'utf8', timeout: 5_000 },
        );
        expect(rival.status, rival.stderr).toBe(1);
        expect(rival.stderr).toContain(`Cannot listen on 127.0.0.1:${fixedPort}`);
      } finally {
        await second.stop();
        rmSync(rivalData, { recursive: true, force: true });
      }
    } finally {
      await first.stop();
      rmSync(dataDir, { recursive: true, force: true });
    }
  }, 30_000);
});

describe('emulator mode', () => {
  it.each(['0.0.0.0', '192.0.2.10', '::', 'vault.example.org'])(
    'refuses to listen on %s, which is not a loopback address',
    (host) => {
      const run = spawnSync(
        vaultBinary,
        [
          '--listen',
          `${host}:${port}`,
          '--project',
          'demo-mossgate',
          '--identity-emulator',
          stack.identity.emulator.origin,
        ],
        { encoding: 'utf8', timeout: 5_000 },
      );
      expect(run.status).toBe(2);
      expect(run.stderr).toContain('loopback');
    },
  );
});
