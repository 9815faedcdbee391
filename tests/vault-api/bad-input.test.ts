// Bad bodies get 400 {error, code} and change nothing; large ones get 413.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { call, draft, startStack, uniqueEmail, type Stack, type TestUser } from './harness';

let stack: Stack;
let owner: TestUser;
let accountId: string;
const as = (method: string, path: string, options: { body?: unknown; rawBody?: string } = {}) =>
  call(stack.vault.origin, method, path, { token: owner.token, ...options });

beforeAll(async () => {
  stack = await startStack();
  owner = await stack.identity.createUser(uniqueEmail('owner'));
  accountId = String((await as('POST', '/accounts', { body: draft() })).body.id);
  await as('POST', `/accounts/${accountId}/credentials`, {
    body: { username: 'u', password: 'p', notes: '' },
  });
}, 90_000);
afterAll(async () => {
  await stack?.stop();
});

/** Everything the owner can see, to prove that a refused request changed nothing. */
async function snapshot(): Promise<unknown> {
  const [accounts, events, credentials] = await Promise.all([
    as('GET', '/accounts'),
    as('GET', '/events'),
    as('GET', `/accounts/${accountId}/credentials`),
  ]);
  return [accounts.body, events.body, credentials.body];
}

const keyLetters = 'Use a valid Base32 setup key (letters A–Z and digits 2–7).';
const keyLength = 'Use a valid Base32 setup key between 16 and 128 characters.';
const nameMessage = 'Enter the service or platform name (up to 60 characters).';
const loginMessage = 'Enter a username, email, or account label (up to 255 characters).';
const settings =
  'This setup uses unsupported code settings. Mossgate supports SHA-1, 6-digit codes that refresh every 30 seconds.';
const emailMessage = 'Enter a valid email address (up to 254 characters).';
const smile = '\u{1F600}'; // two UTF-16 code units

type Case = [string, string, string, { body?: unknown; rawBody?: string }, string, string?];
const cases: Case[] = [
  ['broken JSON', 'POST', '/accounts', { rawBody: '{"name":' }, 'invalid-json'],
  ['a JSON array', 'POST', '/accounts', { rawBody: '[]' }, 'invalid-body'],
  ['a JSON string', 'POST', '/accounts', { rawBody: '"x"' }, 'invalid-body'],
  ['JSON null', 'POST', '/accounts', { rawBody: 'null' }, 'invalid-body'],
  [
    'no name',
    'POST',
    '/accounts',
    { body: draft({ name: undefined }) },
    'invalid-name',
    nameMessage,
  ],
  [
    'a blank name',
    'POST',
    '/accounts',
    { body: draft({ name: ' \u3000 ' }) },
    'invalid-name',
    nameMessage,
  ],
  [
    'a numeric name',
    'POST',
    '/accounts',
    { body: draft({ name: 5 }) },
    'invalid-name',
    nameMessage,
  ],
  [
    'a name of 61 characters',
    'POST',
    '/accounts',
    { body: draft({ name: 'n'.repeat(61) }) },
    'invalid-name',
  ],
  [
    'a name of 62 UTF-16 units',
    'POST',
    '/accounts',
    { body: draft({ name: smile.repeat(31) }) },
    'invalid-name',
  ],
  [
    'a login of 256 characters',
    'POST',
    '/accounts',
    { body: draft({ login: 'l'.repeat(256) }) },
    'invalid-login',
    loginMessage,
  ],
  ['no login', 'POST', '/accounts', { body: draft({ login: '' }) }, 'invalid-login'],
  [
    'no setup key',
    'POST',
    '/accounts',
    { body: draft({ secret: '' }) },
    'invalid-secret',
    'Enter a Base32 authenticator setup key.',
  ],
  [
    'a setup key with 0, 1, 8 or 9',
    'POST',
    '/accounts',
    { body: draft({ secret: 'JBSWY3DPEHPK3PX1' }) },
    'invalid-secret',
    keyLetters,
  ],
  [
    'a setup key of white space',
    'POST',
    '/accounts',
    { body: draft({ secret: '   ' }) },
    'invalid-secret',
    keyLetters,
  ],
  [
    'a setup key of 15 letters',
    'POST',
    '/accounts',
    { body: draft({ secret: 'A'.repeat(15) }) },
    'invalid-secret',
    keyLength,
  ],
  [
    'a setup key of 129 letters',
    'POST',
    '/accounts',
    { body: draft({ secret: 'A'.repeat(129) }) },
    'invalid-secret',
    keyLength,
  ],
  [
    'a setup key with padding bits set',
    'POST',
    '/accounts',
    { body: draft({ secret: `${'A'.repeat(25)}B` }) },
    'invalid-secret',
    'The setup key has invalid Base32 padding bits. Check the full key.',
  ],
  [
    'a setup key with wrong padding',
    'POST',
    '/accounts',
    { body: draft({ secret: `${'A'.repeat(16)}=` }) },
    'invalid-secret',
    'The setup key has invalid Base32 padding.',
  ],
  [
    'a numeric setup key',
    'POST',
    '/accounts',
    { body: draft({ secret: 12345 }) },
    'invalid-secret',
  ],
  [
    'the category "work"',
    'POST',
    '/accounts',
    { body: draft({ category: 'work' }) },
    'invalid-category',
  ],
  [
    '8 digits',
    'POST',
    '/accounts',
    { body: draft({ digits: 8 }) },
    'unsupported-code-settings',
    settings,
  ],
  [
    'SHA256',
    'POST',
    '/accounts',
    { body: draft({ algorithm: 'SHA256' }) },
    'unsupported-code-settings',
  ],
  [
    'a 60-second period',
    'POST',
    '/accounts',
    { body: draft({ period: 60 }) },
    'unsupported-code-settings',
  ],
  ['HOTP', 'POST', '/accounts', { body: draft({ type: 'hotp' }) }, 'unsupported-code-settings'],
  [
    'a grant without an address',
    'POST',
    '/accounts/{id}/grants',
    { body: { access: 'tokens' } },
    'invalid-email',
    emailMessage,
  ],
  [
    'a grant to a non-address',
    'POST',
    '/accounts/{id}/grants',
    { body: { email: 'nobody', access: 'tokens' } },
    'invalid-email',
  ],
  [
    'a grant to 255 characters',
    'POST',
    '/accounts/{id}/grants',
    { body: { email: `${'a'.repeat(243)}@example.com`, access: 'tokens' } },
    'invalid-email',
  ],
  [
    'a grant with a numeric address',
    'POST',
    '/accounts/{id}/grants',
    { body: { email: 7, access: 'tokens' } },
    'invalid-email',
  ],
  [
    'a grant of access "all"',
    'POST',
    '/accounts/{id}/grants',
    { body: { email: 'x@example.com', access: 'all' } },
    'invalid-access',
  ],
  ['a revoke without an address', 'DELETE', '/accounts/{id}/grants', { body: {} }, 'invalid-email'],
  [
    'a decision with approve "yes"',
    'POST',
    '/accounts/{id}/credential-requests/decision',
    { body: { email: 'x@example.com', approve: 'yes' } },
    'invalid-approve',
  ],
  [
    'a username of 256 characters',
    'POST',
    '/accounts/{id}/credentials',
    { body: { username: 'u'.repeat(256), password: '', notes: '' } },
    'invalid-username',
  ],
  [
    'a password of 1025 characters',
    'POST',
    '/accounts/{id}/credentials',
    { body: { username: '', password: 'p'.repeat(1025), notes: '' } },
    'invalid-password',
  ],
  [
    'notes of 4001 characters',
    'POST',
    '/accounts/{id}/credentials',
    { body: { username: '', password: '', notes: 'n'.repeat(4001) } },
    'invalid-notes',
  ],
  [
    'a numeric password',
    'POST',
    '/accounts/{id}/credentials',
    { body: { username: '', password: 1, notes: '' } },
    'invalid-password',
  ],
];

describe('bad input', () => {
  it.each(cases)(
    'refuses %s with 400 and changes nothing',
    async (_name, method, path, options, code, error) => {
      const before = await snapshot();
      const answer = await as(method, path.replace('{id}', accountId), options);
      expect(answer.status, answer.text).toBe(400);
      expect(answer.body).toEqual({ code, error: error ?? expect.any(String) });
      expect(await snapshot()).toEqual(before);
    },
  );

  it('accepts the limits themselves, counted in UTF-16 units', async () => {
    const added = await as('POST', '/accounts', {
      body: draft({
        name: smile.repeat(30),
        login: 'l'.repeat(255),
        secret: `${'A'.repeat(26)}======`,
      }),
    });
    expect(added.status, added.text).toBe(201);
    const saved = await as('POST', `/accounts/${added.body.id}/credentials`, {
      body: { username: 'u'.repeat(255), password: 'p'.repeat(1024), notes: smile.repeat(2000) },
    });
    expect(saved.status).toBe(200);
  });

  it('stores text that looks like SQL as plain text', async () => {
    const name = "x'); DROP TABLE accounts; --";
    const added = await as('POST', '/accounts', { body: draft({ name }) });
    const listed = await as('GET', '/accounts');
    expect(listed.body.find((a: { id: string }) => a.id === added.body.id).name).toBe(name);
  });

  it('refuses bodies over 64 KiB with 413', async () => {
    const before = await snapshot();
    const answer = await as('POST', '/accounts', { body: draft({ notes: 'x'.repeat(64 * 1024) }) });
    expect(answer.status).toBe(413);
    expect(answer.body).toMatchObject({ code: 'body-too-large', error: expect.any(String) });
    expect(await snapshot()).toEqual(before);
  });

  it('answers an unknown path with a JSON 404', async () => {
    const answer = await as('GET', '/nothing-here');
    expect(answer.status).toBe(404);
    expect(answer.body).toMatchObject({ code: 'not-found' });
  });
});
