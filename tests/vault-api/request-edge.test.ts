// The edge of the real service as someone other than the client would try it:
// a page whose name was rebound to this machine, a path built to be long, a
// body framed two ways at once, and what the metrics address shows.
import { connect } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { freePort } from '../../scripts/lib/free-port';
import { rmSync } from 'node:fs';
import { call, startStack, startVault, type Stack } from './harness';

let stack: Stack;
let port: number;
let metricsPort: number;
beforeAll(async () => {
  metricsPort = await freePort();
  stack = await startStack(['--metrics-listen', `127.0.0.1:${metricsPort}`]);
  port = Number(new URL(stack.vault.origin).port);
}, 90_000);
afterAll(async () => {
  await stack?.stop();
});

/** Writes `data` on a connection of its own and reads until the service closes it. */
function exchange(data: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const socket = connect({ host: '127.0.0.1', port });
    let got = '';
    socket.on('data', (chunk: Buffer) => (got += chunk.toString()));
    socket.on('error', reject);
    socket.on('close', () => resolve(got));
    socket.end(data);
  });
}

const statuses = (answers: string) =>
  [...answers.matchAll(/HTTP\/1\.1 (\d{3}) /g)].map((m) => m[1]);

describe('names', () => {
  it('answers the loopback names with its port', async () => {
    for (const host of [`localhost:${port}`, `127.0.0.1:${port}`]) {
      const answers = await exchange(
        `GET /api/health HTTP/1.1\r\nHost: ${host}\r\nConnection: close\r\n\r\n`,
      );
      expect(statuses(answers), host).toEqual(['200']);
    }
  });

  // A page on rebound.example whose name now resolves to 127.0.0.1 sends its own name.
  it('refuses a rebound name with 421 before reading the token', async () => {
    const user = await stack.identity.createUser(`rebound-${Date.now()}@example.com`);
    for (const host of [`rebound.example:${port}`, 'rebound.example', `localhost:${port + 1}`]) {
      const answers = await exchange(
        `GET /api/accounts HTTP/1.1\r\nHost: ${host}\r\nOrigin: http://rebound.example\r\n` +
          `Authorization: Bearer ${user.token}\r\nConnection: close\r\n\r\n`,
      );
      expect(statuses(answers), host).toEqual(['421']);
      expect(answers).toContain('"code":"unknown-host"');
      expect(answers).not.toContain(user.email);
    }
  });
});

describe('requests built to break the reader', () => {
  it('answers a path of 16,000 characters and goes on serving', async () => {
    const long = 'a'.repeat(16_000);
    const answers = await exchange(
      `GET /api/accounts/${long}/code HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n` +
        `GET /api/${long} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nConnection: close\r\n\r\n`,
    );
    expect(statuses(answers)).toEqual(['401', '404']);
    expect((await call(stack.vault.origin, 'GET', '/health')).status).toBe(200);
  });

  // Were "chunked, chunked" read as no body at all, the rest would be a second request.
  it.each(['chunked, chunked', 'gzip', 'chunked, identity', 'identity'])(
    'refuses Transfer-Encoding: %s before reading a body, so nothing rides inside it',
    async (coding) => {
      const smuggled = `GET /api/nothing HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`;
      const answers = await exchange(
        `POST /api/auth/logout HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n` +
          `Transfer-Encoding: ${coding}\r\n\r\n0\r\n\r\n${smuggled}`,
      );
      expect(statuses(answers)).toEqual(['415']);
      expect(answers).toContain('"code":"unsupported-encoding"');
    },
  );

  it('reads Transfer-Encoding: chunked in any case', async () => {
    const answers = await exchange(
      `POST /api/auth/logout HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nTransfer-Encoding: Chunked\r\n` +
        `Connection: close\r\n\r\n2\r\n{}\r\n0\r\n\r\n`,
    );
    expect(statuses(answers)).toEqual(['401']);
  });
});

describe('metrics', () => {
  const scrape = (init?: RequestInit, path = '/metrics') =>
    fetch(`http://127.0.0.1:${metricsPort}${path}`, init);

  it('reports requests by route and status, their latency and the connections, and nothing about anyone', async () => {
    const user = await stack.identity.createUser(`metrics-${Date.now()}@example.com`);
    await call(stack.vault.origin, 'GET', '/health');
    await call(stack.vault.origin, 'GET', '/accounts', { token: user.token });
    await call(stack.vault.origin, 'GET', `/accounts/some-id-${Date.now()}/code`, {
      token: user.token,
    });
    await call(stack.vault.origin, 'GET', '/accounts', { token: 'not-a-token' });

    const answer = await scrape();
    expect(answer.status).toBe(200);
    expect(answer.headers.get('content-type')).toContain('text/plain; version=0.0.4');
    const text = await answer.text();
    for (const line of [
      'mossgate_vault_requests_total{route="/api/health",status="200"} ',
      'mossgate_vault_requests_total{route="/api/accounts",status="200"} ',
      'mossgate_vault_requests_total{route="/api/accounts",status="401"} ',
      'mossgate_vault_requests_total{route="/api/accounts/:id/code",status="404"} ',
      'mossgate_vault_request_duration_seconds_bucket{le="+Inf"} ',
      'mossgate_vault_request_duration_seconds_count ',
      'mossgate_vault_identity_lookups_total ',
      'mossgate_vault_identity_lookup_failures_total ',
      'mossgate_vault_store_errors_total 0',
      'mossgate_vault_open_connections ',
      '# TYPE mossgate_vault_token_verdicts_total counter',
    ]) {
      expect(text).toContain(line);
    }
    for (const secret of [user.email, user.uid, user.token, 'some-id-', 'not-a-token'])
      expect(text).not.toContain(secret);
  });

  it('serves GET /metrics alone, on its own address only', async () => {
    expect((await scrape({ method: 'POST' })).status).toBe(405);
    expect((await scrape(undefined, '/api/health')).status).toBe(404);
    expect((await call(stack.vault.origin, 'GET', '/../metrics')).status).toBe(404);
    expect((await fetch(`${stack.vault.origin}/metrics`)).status).toBe(404);
  });
});

describe('origins of a released service', () => {
  // No token reaches the provider here: the preflight and the health check need none.
  it('allows the host and the origins it is given, and not the UI development server', async () => {
    const released = await startVault({
      emulatorOrigin: undefined,
      args: ['--api-key', 'test', '--allow-origin', 'https://admin.example.org'],
    });
    try {
      const preflight = (origin: string) =>
        fetch(`${released.origin}/api/accounts`, {
          method: 'OPTIONS',
          headers: { Origin: origin, 'Access-Control-Request-Method': 'POST' },
        });
      for (const origin of ['mossgate://localhost', 'https://admin.example.org'])
        expect((await preflight(origin)).status, origin).toBe(204);
      const development = await preflight('http://localhost:5173');
      expect(development.status).toBe(403);
      expect(development.headers.get('access-control-allow-origin')).toBeNull();
    } finally {
      await released.stop();
      rmSync(released.dataDir, { recursive: true, force: true });
    }
  });
});
