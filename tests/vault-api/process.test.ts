// The program around the API: flags, CORS, and a clean stop on SIGINT/SIGTERM.
import { spawnSync } from 'node:child_process';
import { rmSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { call, startStack, startVault, vaultBinary, type Stack } from './harness';

let stack: Stack;
beforeAll(async () => {
  stack = await startStack(['--allow-origin', 'https://vault.example.org']);
}, 90_000);
afterAll(async () => {
  await stack?.stop();
});

describe('flags', () => {
  it('prints its usage for --help and exits 0', () => {
    const run = spawnSync(vaultBinary, ['--help'], { encoding: 'utf8' });
    expect(run.status).toBe(0);
    for (const flag of [
      '--listen',
      '--data',
      '--database',
      '--project',
      '--api-key',
      '--identity-emulator',
      '--allow-origin',
      '--token-cache-seconds',
      '--public-host',
      '--trusted-proxy',
      '--metrics-listen',
    ]) {
      expect(run.stdout).toContain(flag);
    }
  });

  it.each([
    [
      ['--project', 'p', '--identity-emulator', 'http://127.0.0.1:1', '--bogus'],
      'unknown option --bogus',
    ],
    [['--identity-emulator', 'http://127.0.0.1:1'], '--project is required'],
    [['--project', 'p'], '--api-key is required'],
    [
      ['--project', 'p', '--identity-emulator', 'ftp://x'],
      '--identity-emulator needs an http origin',
    ],
    [
      ['--project', 'p', '--identity-emulator', 'http://127.0.0.1:1', '--listen', 'nowhere'],
      '--listen needs HOST:PORT',
    ],
    [
      [
        '--project',
        'p',
        '--identity-emulator',
        'http://127.0.0.1:1',
        '--listen',
        '127.0.0.1:70000',
      ],
      '--listen needs a port',
    ],
    [
      [
        '--project',
        'p',
        '--identity-emulator',
        'http://127.0.0.1:1',
        '--token-cache-seconds',
        '31',
      ],
      '--token-cache-seconds needs',
    ],
    [['--project', 'p', '--api-key', 'a/b'], '--api-key needs'],
    [['--project'], '--project needs a value'],
  ])('refuses %j with a message and exit code 2', (args, message) => {
    const run = spawnSync(vaultBinary, args, { encoding: 'utf8', timeout: 5_000 });
    expect(run.status).toBe(2);
    expect(run.stderr).toContain(message);
  });
});

describe('CORS', () => {
  const preflight = (origin: string) =>
    fetch(`${stack.vault.origin}/api/accounts/x/grants`, {
      method: 'OPTIONS',
      headers: {
        Origin: origin,
        'Access-Control-Request-Method': 'DELETE',
        'Access-Control-Request-Headers': 'authorization,content-type',
      },
    });

  it.each(['mossgate://localhost', 'http://localhost:5173', 'https://vault.example.org'])(
    'answers the preflight of %s with the allowed methods and headers',
    async (origin) => {
      const answer = await preflight(origin);
      expect(answer.status).toBe(204);
      expect(answer.headers.get('access-control-allow-origin')).toBe(origin);
      expect(answer.headers.get('access-control-allow-methods')).toBe('GET, POST, DELETE');
      expect(answer.headers.get('access-control-allow-headers')).toBe(
        'Content-Type, Authorization, Idempotency-Key',
      );
    },
  );

  it('gives other origins no permission', async () => {
    const answer = await preflight('https://evil.example');
    expect(answer.status).toBe(403);
    expect(answer.headers.get('access-control-allow-origin')).toBeNull();
    const plain = await call(stack.vault.origin, 'GET', '/auth/me', {
      headers: { Origin: 'https://evil.example' },
    });
    expect(plain.headers.get('access-control-allow-origin')).toBeNull();
  });

  it('lets an allowed origin read failures too, so the client sees the 401', async () => {
    const answer = await call(stack.vault.origin, 'GET', '/auth/me', {
      headers: { Origin: 'mossgate://localhost' },
    });
    expect(answer.status).toBe(401);
    expect(answer.headers.get('access-control-allow-origin')).toBe('mossgate://localhost');
  });
});

it.each(['SIGTERM', 'SIGINT'] as const)('stops cleanly on %s', async (signal) => {
  const vault = await startVault({ emulatorOrigin: stack.identity.emulator.origin });
  const exited = new Promise<number | null>((resolve) =>
    vault.child.once('exit', (code) => resolve(code)),
  );
  vault.child.kill(signal);
  expect(await exited).toBe(0);
  rmSync(vault.dataDir, { recursive: true, force: true });
});
