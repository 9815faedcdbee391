// The vault against an identity provider that misbehaves on cue: a small
// scripted stand-in for accounts:lookup on a free loopback port. A provider
// that fails gives 503 and leaves nothing behind, so the same token works the
// moment it recovers; only a definite refusal is a 401; malformed tokens are
// refused without asking it, however many a client sends.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import { rmSync } from 'node:fs';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { freePort } from '../../scripts/lib/free-port';
import { call, startVault, type VaultProcess } from './harness';
import { idTokenClaims, unsignedToken } from './id-tokens';

interface Scripted {
  status: number;
  body: string;
}
/** What the provider answers to a lookup of the token's subject; `undefined` drops the connection. */
type Script = (uid: string) => Scripted | undefined;

const json = (status: number, value: unknown): Scripted => ({
  status,
  body: JSON.stringify(value),
});
const providerError = (status: number, message: string): Scripted =>
  json(status, { error: { code: status, message, errors: [{ message, reason: 'invalid' }] } });
const knownUser: Script = (uid) =>
  json(200, {
    kind: 'identitytoolkit#GetAccountInfoResponse',
    users: [{ localId: uid, email: `${uid}@example.com`, emailVerified: true }],
  });

class ScriptedProvider {
  script: Script = knownUser;
  lookups = 0;
  private readonly server = createServer((req, res) => void this.serve(req, res));
  origin = '';

  async start(): Promise<void> {
    const port = await freePort();
    await new Promise<void>((resolve) => this.server.listen(port, '127.0.0.1', resolve));
    this.origin = `http://127.0.0.1:${port}`;
  }

  async stop(): Promise<void> {
    this.server.closeAllConnections();
    await new Promise((resolve) => this.server.close(resolve));
  }

  private async serve(req: IncomingMessage, res: ServerResponse): Promise<void> {
    let text = '';
    for await (const chunk of req) text += String(chunk);
    if (req.url?.split('?')[0] !== '/identitytoolkit.googleapis.com/v1/accounts:lookup') {
      res.writeHead(404).end();
      return;
    }
    this.lookups += 1;
    const idToken = String((JSON.parse(text) as { idToken?: string }).idToken);
    const claims = JSON.parse(Buffer.from(idToken.split('.')[1] ?? '', 'base64url').toString()) as {
      sub: string;
    };
    const answer = this.script(claims.sub);
    if (!answer) {
      req.socket.destroy();
      return;
    }
    res.writeHead(answer.status, { 'Content-Type': 'application/json' }).end(answer.body);
  }
}

let issued = 0;
/** A token as the emulator issues it, for a user of its own (so no verdict is cached yet). */
function freshToken(claims: Record<string, unknown> = {}): string {
  issued += 1;
  return unsignedToken(idTokenClaims(`user-${issued}`, undefined, claims));
}

const me = (vault: VaultProcess, token?: string) =>
  call(vault.origin, 'GET', '/auth/me', { token });

const provider = new ScriptedProvider();
let vault: VaultProcess;
beforeAll(async () => {
  await provider.start();
  // Verdicts are kept for 30 s here, so a failure that was kept would show.
  vault = await startVault({
    emulatorOrigin: provider.origin,
    args: ['--token-cache-seconds', '30'],
  });
}, 30_000);
afterAll(async () => {
  await vault?.stop();
  if (vault) rmSync(vault.dataDir, { recursive: true, force: true });
  await provider.stop();
});
beforeEach(() => {
  provider.script = knownUser;
});

describe('a provider that cannot give a verdict', () => {
  it.each<[string, Scripted | undefined]>([
    ['429 QUOTA_EXCEEDED', providerError(429, 'QUOTA_EXCEEDED')],
    ['TOO_MANY_ATTEMPTS_TRY_LATER', providerError(400, 'TOO_MANY_ATTEMPTS_TRY_LATER')],
    ['CONFIGURATION_NOT_FOUND', providerError(400, 'CONFIGURATION_NOT_FOUND')],
    ['INVALID_API_KEY', providerError(400, 'INVALID_API_KEY')],
    [
      'a wrong API key as Google words it',
      json(400, {
        error: {
          code: 400,
          message: 'API key not valid. Please pass a valid API key.',
          status: 'INVALID_ARGUMENT',
          details: [{ reason: 'API_KEY_INVALID', domain: 'googleapis.com' }],
        },
      }),
    ],
    ['500', providerError(500, 'INTERNAL_ERROR')],
    ['502 from a proxy, not JSON', { status: 502, body: '<html>Bad Gateway</html>' }],
    ['200 that is not JSON', { status: 200, body: 'garbage' }],
    ['200 without users', json(200, { kind: 'identitytoolkit#GetAccountInfoResponse' })],
    ['no answer at all', undefined],
  ])('%s: 503, and the same token works once it recovers', async (_case, failure) => {
    const token = freshToken();
    provider.script = () => failure;
    const down = await me(vault, token);
    expect(down.status).toBe(503);
    expect(down.body).toEqual({
      code: 'identity-unavailable',
      error: 'The sign-in service is unavailable. Try again later.',
    });

    provider.script = knownUser;
    const asked = provider.lookups;
    expect((await me(vault, token)).status).toBe(200);
    expect(provider.lookups).toBe(asked + 1);
  });
});

describe('definite refusals', () => {
  it.each<[string, Script]>([
    ['INVALID_ID_TOKEN', () => providerError(400, 'INVALID_ID_TOKEN')],
    ['TOKEN_EXPIRED', () => providerError(400, 'TOKEN_EXPIRED')],
    ['USER_NOT_FOUND', () => providerError(400, 'USER_NOT_FOUND')],
    ['USER_DISABLED', () => providerError(400, 'USER_DISABLED')],
    [
      'a user record marked disabled',
      (uid) =>
        json(200, { users: [{ localId: uid, email: `${uid}@example.com`, disabled: true }] }),
    ],
  ])('%s: 401', async (_case, refusal) => {
    provider.script = refusal;
    const answer = await me(vault, freshToken());
    expect(answer.status).toBe(401);
    expect(answer.body).toEqual({ code: 'unauthenticated', error: 'Sign in again to continue.' });
  });

  it('is kept for the cache time, as a verdict is', async () => {
    const token = freshToken();
    provider.script = () => providerError(400, 'USER_NOT_FOUND');
    expect((await me(vault, token)).status).toBe(401);
    provider.script = knownUser;
    const asked = provider.lookups;
    expect((await me(vault, token)).status).toBe(401);
    expect(provider.lookups).toBe(asked);
  });
});

describe('malformed tokens', () => {
  it.each([
    ['two parts', 'abc.def'],
    ['parts that are not base64url', 'a!b.c*d.e'],
    [
      'claims that are not JSON',
      ['{"alg":"none"}', '{"aud":']
        .map((part) => Buffer.from(part).toString('base64url'))
        .join('.') + '.x',
    ],
    ['another project', freshToken({ aud: 'another-project' })],
    ['an expired token', freshToken({ exp: Math.floor(Date.now() / 1000) - 60 })],
    ['an unexpected algorithm', unsignedToken(idTokenClaims('x'), { alg: 'HS256' })],
    ['no auth_time', freshToken({ auth_time: undefined })],
    ['an issuer of another project', freshToken({ iss: 'https://securetoken.google.com/x' })],
  ])('%s: 401 without asking the provider, however often it is sent', async (_case, token) => {
    const asked = provider.lookups;
    for (let i = 0; i < 2; i += 1) expect((await me(vault, token)).status).toBe(401);
    expect(provider.lookups).toBe(asked);
  });
});

it('lets a valid token in after a flood of junk from the same address, none of it looked up', async () => {
  // Emulator mode signs nothing, so the junk here is what its claims give away.
  const junk = [
    (i: number) => `junk.${i}`,
    () => freshToken({ aud: 'another-project' }),
    () => freshToken({ exp: Math.floor(Date.now() / 1000) - 60 }),
    () => unsignedToken(idTokenClaims('x'), { alg: 'HS256' }),
  ];
  const asked = provider.lookups;
  for (let i = 0; i < 100; i += 1) {
    expect((await me(vault, junk[i % junk.length]?.(i))).status).toBe(401);
  }
  expect(provider.lookups).toBe(asked);
  expect((await me(vault, freshToken())).status).toBe(200);
  expect(provider.lookups).toBe(asked + 1);
});
