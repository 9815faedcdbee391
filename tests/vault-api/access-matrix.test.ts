// Every request of the protocol, as every kind of caller: who gets what status.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { call, draft, startStack, uniqueEmail, type Stack, type TestUser } from './harness';

type Role = 'no token' | 'bad token' | 'unverified' | 'stranger' | 'tokens' | 'both' | 'owner';
// Owner last: its changes (removal, deletion) must not affect the other cells.
const roles: Role[] = [
  'no token',
  'bad token',
  'unverified',
  'stranger',
  'tokens',
  'both',
  'owner',
];

interface World {
  users: Record<'unverified' | 'stranger' | 'tokens' | 'both' | 'owner', TestUser>;
  accountId: string;
}

interface Row {
  method: string;
  path: string; // {id} is replaced by the account's id
  body?: (world: World) => unknown;
  expected: number[]; // one status per role, in the order of `roles`
}

const auth = [401, 401, 200, 200, 200, 200, 200];
const table: Row[] = [
  { method: 'GET', path: '/auth/me', expected: auth },
  { method: 'POST', path: '/auth/register', body: () => ({}), expected: auth },
  { method: 'POST', path: '/auth/login', body: () => ({}), expected: auth },
  { method: 'POST', path: '/auth/logout', expected: auth },
  { method: 'DELETE', path: '/auth/account', expected: [401, 401, 403, 200, 200, 200, 200] },
  {
    method: 'GET',
    path: '/accounts?includeCodes=true',
    expected: [401, 401, 403, 200, 200, 200, 200],
  },
  { method: 'GET', path: '/accounts', expected: [401, 401, 403, 200, 200, 200, 200] },
  {
    method: 'POST',
    path: '/accounts',
    body: () => draft(),
    expected: [401, 401, 403, 201, 201, 201, 201],
  },
  {
    method: 'POST',
    path: '/accounts/import',
    body: () => ({ accounts: [draft()] }),
    expected: [401, 401, 403, 201, 201, 201, 201],
  },
  { method: 'GET', path: '/accounts/{id}/code', expected: [401, 401, 403, 404, 200, 200, 200] },
  { method: 'DELETE', path: '/accounts/{id}', expected: [401, 401, 403, 404, 403, 403, 200] },
  { method: 'POST', path: '/accounts/{id}/copied', expected: [401, 401, 403, 404, 200, 200, 200] },
  {
    method: 'GET',
    path: '/accounts/{id}/credentials',
    expected: [401, 401, 403, 404, 403, 200, 200],
  },
  {
    method: 'POST',
    path: '/accounts/{id}/credentials',
    body: () => ({ username: 'u', password: 'p', notes: '' }),
    expected: [401, 401, 403, 404, 403, 403, 200],
  },
  {
    method: 'DELETE',
    path: '/accounts/{id}/credentials',
    expected: [401, 401, 403, 404, 403, 403, 200],
  },
  {
    method: 'POST',
    path: '/accounts/{id}/grants',
    body: () => ({ email: 'newcomer@example.com', access: 'tokens' }),
    expected: [401, 401, 403, 404, 403, 403, 200],
  },
  {
    method: 'DELETE',
    path: '/accounts/{id}/grants',
    body: (w) => ({ email: w.users.tokens.email }),
    expected: [401, 401, 403, 404, 403, 403, 200],
  },
  // Members leave (200), strangers have nothing to leave (a quiet 200), owners cannot (409).
  {
    method: 'DELETE',
    path: '/accounts/{id}/membership',
    expected: [401, 401, 403, 200, 200, 200, 409],
  },
  // The "tokens" member asks (200); a "both" member already may see (409); so may the owner.
  {
    method: 'POST',
    path: '/accounts/{id}/credential-requests',
    expected: [401, 401, 403, 404, 200, 409, 409],
  },
  {
    method: 'POST',
    path: '/accounts/{id}/credential-requests/decision',
    body: (w) => ({ email: w.users.tokens.email, approve: false }),
    expected: [401, 401, 403, 404, 403, 403, 200],
  },
  { method: 'GET', path: '/events', expected: [401, 401, 403, 200, 200, 200, 200] },
  // Every signed-in verified person may export their own accounts (the members' own are none).
  { method: 'POST', path: '/export', expected: [401, 401, 403, 200, 200, 200, 200] },
];

let stack: Stack;
beforeAll(async () => {
  stack = await startStack();
}, 90_000);
afterAll(async () => {
  await stack?.stop();
});

/** An owner's account with login details, shared "tokens", "both" and with an unverified person. */
async function buildWorld(): Promise<World> {
  const { identity, vault } = stack;
  const [owner, tokens, both, stranger, unverified] = await Promise.all([
    identity.createUser(uniqueEmail('owner')),
    identity.createUser(uniqueEmail('tokens')),
    identity.createUser(uniqueEmail('both')),
    identity.createUser(uniqueEmail('stranger')),
    identity.createUser(uniqueEmail('unverified'), false),
  ]);
  const added = await call(vault.origin, 'POST', '/accounts', {
    token: owner.token,
    body: draft(),
  });
  const accountId = String(added.body.id);
  const as = (path: string, body?: unknown) =>
    call(vault.origin, 'POST', `/accounts/${accountId}${path}`, { token: owner.token, body });
  await as('/credentials', { username: 'octo', password: 'hunter2', notes: '' });
  await as('/grants', { email: tokens.email, access: 'tokens' });
  await as('/grants', { email: both.email, access: 'both' });
  await as('/grants', { email: unverified.email, access: 'tokens' });
  // A pending request, so that the owner's decision has something to decide.
  await call(vault.origin, 'POST', `/accounts/${accountId}/credential-requests`, {
    token: tokens.token,
  });
  return { users: { owner, tokens, both, stranger, unverified }, accountId };
}

function tokenOf(world: World, role: Role): string | undefined {
  if (role === 'no token') return undefined;
  if (role === 'bad token') return 'not-a-token';
  return world.users[role].token;
}

describe.each(table)('$method $path', (row) => {
  it('answers each kind of caller with its status', async () => {
    const world = await buildWorld();
    const got: Record<string, number> = {};
    for (const role of roles) {
      const answer = await call(
        stack.vault.origin,
        row.method,
        row.path.replace('{id}', world.accountId),
        {
          token: tokenOf(world, role),
          body: row.body?.(world),
        },
      );
      got[role] = answer.status;
      if (answer.status >= 400) {
        expect(answer.body, `${role}: ${answer.text}`).toMatchObject({
          error: expect.any(String),
          code: expect.any(String),
        });
      }
    }
    expect(got).toEqual(Object.fromEntries(roles.map((role, i) => [role, row.expected[i]])));
  }, 30_000);
});
