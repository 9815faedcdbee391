// Access that ends by itself and members who leave, against the real service:
// a grant of two seconds ends on its own with its pending request and one
// event, the end travels in both views, a bad end is refused with a message,
// and a member can leave quietly.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { call, draft, startStack, uniqueEmail, type Stack, type TestUser } from './harness';

let stack: Stack;
beforeAll(async () => {
  stack = await startStack();
}, 90_000);
afterAll(async () => {
  await stack?.stop();
});

const as = (user: TestUser, method: string, path: string, body?: unknown) =>
  call(stack.vault.origin, method, path, { token: user.token, body });

/** An owner with one account and a member; nothing is shared yet. */
async function world(): Promise<{ owner: TestUser; member: TestUser; id: string }> {
  const [owner, member] = await Promise.all([
    stack.identity.createUser(uniqueEmail('owner')),
    stack.identity.createUser(uniqueEmail('member')),
  ]);
  const added = await as(owner, 'POST', '/accounts', draft());
  return { owner, member, id: String(added.body.id) };
}

async function viewOf(user: TestUser, id: string): Promise<Record<string, unknown> | undefined> {
  const listed = await as(user, 'GET', '/accounts');
  return (listed.body as Record<string, unknown>[]).find((account) => account.id === id);
}

async function actions(user: TestUser): Promise<string[]> {
  const listed = await as(user, 'GET', '/events');
  return (listed.body as { action: string }[]).map((event) => event.action);
}

it('ends a two-second grant by itself, with its pending request and one event', async () => {
  const { owner, member, id } = await world();
  const end = Date.now() + 2_000;
  const granted = await as(owner, 'POST', `/accounts/${id}/grants`, {
    email: member.email,
    access: 'tokens',
    expiresAt: end,
  });
  expect(granted.status).toBe(200);
  expect(await viewOf(member, id)).toMatchObject({ shared: true, accessEndsAt: end });
  expect(await viewOf(owner, id)).toMatchObject({ grantExpiry: { [member.email]: end } });
  expect((await as(member, 'POST', `/accounts/${id}/credential-requests`)).status).toBe(200);

  await new Promise((resolve) => setTimeout(resolve, Math.max(0, end - Date.now()) + 50));
  expect(await viewOf(member, id)).toBeUndefined();
  expect((await as(member, 'GET', `/accounts/${id}/code`)).status).toBe(404);
  expect(await viewOf(owner, id)).toMatchObject({
    members: [],
    credentialRequests: [],
    grantExpiry: {},
  });

  // Both sides reload at once, and the owner again: the end is one event, at its moment.
  await Promise.all([as(owner, 'GET', '/events'), as(member, 'GET', '/events')]);
  const listed = await as(owner, 'GET', '/events');
  const ended = (listed.body as { action: string; created: number; actor: string }[]).filter(
    (event) => event.action === `Access for ${member.email} ended`,
  );
  expect(ended).toEqual([expect.objectContaining({ created: end, actor: owner.email })]);
});

it('sets a new end or none when granted again', async () => {
  const { owner, member, id } = await world();
  const grant = (expiresAt?: number) =>
    as(owner, 'POST', `/accounts/${id}/grants`, {
      email: member.email,
      access: 'tokens',
      expiresAt,
    });
  const inAWeek = Date.now() + 7 * 86_400_000;
  expect((await grant(Date.now() + 3_600_000)).status).toBe(200);
  expect((await grant(inAWeek)).status).toBe(200);
  expect(await viewOf(member, id)).toMatchObject({ accessEndsAt: inAWeek });
  expect((await grant()).status).toBe(200);
  expect(await viewOf(member, id)).toMatchObject({ accessEndsAt: null });
  expect(await viewOf(owner, id)).toMatchObject({ grantExpiry: {} });
  expect((await actions(owner)).slice(0, 2)).toEqual([
    `Changed when access for ${member.email} ends`,
    `Changed when access for ${member.email} ends`,
  ]);
});

describe('an end that is not ahead, too far ahead, or not a time', () => {
  const day = 86_400_000;
  it.each([
    ['a moment ago', () => Date.now() - 1, 'expiry-in-past'],
    ['an hour ago', () => Date.now() - 3_600_000, 'expiry-in-past'],
    ['367 days ahead', () => Date.now() + 367 * day, 'expiry-too-far'],
    ['a fraction', () => Date.now() + day + 0.5, 'invalid-expiry'],
    ['a text', () => String(Date.now() + day), 'invalid-expiry'],
    ['beyond 64 bits', () => 2 ** 64, 'invalid-expiry'],
  ])('refuses %s with a message', async (_name, value, code) => {
    const { owner, member, id } = await world();
    const refused = await as(owner, 'POST', `/accounts/${id}/grants`, {
      email: member.email,
      access: 'tokens',
      expiresAt: value(),
    });
    expect(refused.status).toBe(400);
    expect(refused.body).toMatchObject({ code, error: expect.stringMatching(/\S/) });
    expect(await viewOf(member, id)).toBeUndefined();
  });
});

it('lets a member leave once, quietly after that, and never the owner', async () => {
  const { owner, member, id } = await world();
  await as(owner, 'POST', `/accounts/${id}/grants`, { email: member.email, access: 'tokens' });
  await as(member, 'POST', `/accounts/${id}/credential-requests`);

  const left = await as(member, 'DELETE', `/accounts/${id}/membership`);
  expect(left.status).toBe(200);
  expect(await viewOf(member, id)).toBeUndefined();
  expect(await viewOf(owner, id)).toMatchObject({ members: [], credentialRequests: [] });
  expect((await as(member, 'DELETE', `/accounts/${id}/membership`)).status).toBe(200);
  const seen = await actions(owner);
  expect(seen[0]).toBe(`${member.email} left the account`);
  expect(seen.filter((action) => action === `${member.email} left the account`)).toHaveLength(1);

  const refused = await as(owner, 'DELETE', `/accounts/${id}/membership`);
  expect(refused.status).toBe(409);
  expect(refused.body.error).toMatch(/\S/);
});
