// The records field by field, and how sharing, requests and decisions show in
// them: the owner's view and a member's copy of the same account.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { call, draft, startStack, uniqueEmail, type Stack, type TestUser } from './harness';
import { totp } from './totp-reference';

let stack: Stack;
let owner: TestUser;
let member: TestUser;
let other: TestUser;
const as = (user: TestUser, method: string, path: string, body?: unknown) =>
  call(stack.vault.origin, method, path, { token: user.token, body });

beforeAll(async () => {
  stack = await startStack();
  const create = (name: string) => stack.identity.createUser(uniqueEmail(name));
  [owner, member, other] = await Promise.all([create('owner'), create('member'), create('other')]);
}, 90_000);
afterAll(async () => {
  await stack?.stop();
});

async function ownAccount(fields: Record<string, unknown> = {}): Promise<string> {
  const added = await as(owner, 'POST', '/accounts', draft(fields));
  expect(added.status).toBe(201);
  return String(added.body.id);
}

async function viewOf(user: TestUser, id: string, query = '') {
  const list = await as(user, 'GET', `/accounts${query}`);
  return list.body.find((account: { id: string }) => account.id === id);
}

describe('profile', () => {
  it('answers uid, lower-cased email and the verification flag', async () => {
    const mixed = await stack.identity.createUser(`Mixed.Case-${Date.now()}@Example.COM`, false);
    for (const path of ['/auth/me', '/auth/login', '/auth/register']) {
      const answer = await call(stack.vault.origin, path === '/auth/me' ? 'GET' : 'POST', path, {
        token: mixed.token,
        body: path === '/auth/me' ? undefined : {},
      });
      expect(answer.body).toEqual({
        uid: mixed.uid,
        email: mixed.email.toLowerCase(),
        emailVerified: false,
      });
    }
  });
});

describe('accounts', () => {
  it('normalises the new authenticator and lists it for its owner with every field', async () => {
    const id = await ownAccount({
      name: '  Acme  ',
      login: ' me ',
      secret: 'jbsw y3dp-ehpk 3pxp',
      category: 'Personal',
    });
    expect(await viewOf(owner, id)).toEqual({
      id,
      name: 'Acme',
      login: 'me',
      category: 'Personal',
      members: [],
      shared: false,
      owner: owner.email,
      hasCredentials: false,
      canViewCredentials: true,
      credentialsRequested: false,
      credentialRequests: [],
      credentialMembers: [],
      grantExpiry: {},
    });
  });

  it('includes the current code and the end of its window only when asked', async () => {
    const id = await ownAccount({ secret: 'GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ' });
    const before = Date.now();
    const withCodes = await viewOf(owner, id, '?includeCodes=true');
    const after = Date.now();
    const windowEnd = (t: number) => (Math.floor(t / 30_000) + 1) * 30_000;
    expect([windowEnd(before), windowEnd(after)]).toContain(withCodes.expiresAt);
    expect(withCodes.code).toBe(totp('GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ', withCodes.expiresAt - 1));

    const single = await as(owner, 'GET', `/accounts/${id}/code`);
    expect(Object.keys(single.body).sort()).toEqual(['code', 'expiresAt', 'nextCode']);
    expect(single.body.code).toBe(
      totp('GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ', single.body.expiresAt - 1),
    );

    const plain = await viewOf(owner, id);
    expect(plain).not.toHaveProperty('code');
    expect(plain).not.toHaveProperty('expiresAt');
    expect(plain).not.toHaveProperty('nextCode');
  });

  it("gives everyone who sees the code the next window's code beside it", async () => {
    const secret = 'JBSWY3DPEHPK3PXP';
    const id = await ownAccount({ secret });
    await as(owner, 'POST', `/accounts/${id}/credentials`, {
      username: 'u',
      password: 'p',
      notes: '',
    });
    const both = await stack.identity.createUser(uniqueEmail('both'));
    await as(owner, 'POST', `/accounts/${id}/grants`, { email: member.email, access: 'tokens' });
    await as(owner, 'POST', `/accounts/${id}/grants`, { email: both.email, access: 'both' });
    for (const [who, user] of Object.entries({ owner, member, both })) {
      const listed = await viewOf(user, id, '?includeCodes=true');
      const single = (await as(user, 'GET', `/accounts/${id}/code`)).body;
      for (const answer of [listed, single]) {
        // The next code is the one the vault will give once this one's window has ended.
        expect(answer.code, who).toBe(totp(secret, answer.expiresAt - 1));
        expect(answer.nextCode, who).toBe(totp(secret, answer.expiresAt));
      }
    }
  });

  it('lists an account for its owner and its members only', async () => {
    const id = await ownAccount();
    await as(owner, 'POST', `/accounts/${id}/grants`, { email: member.email, access: 'tokens' });
    expect(await viewOf(member, id)).toBeDefined();
    expect(await viewOf(other, id)).toBeUndefined();
    expect((await as(other, 'GET', `/accounts/${id}/code`)).status).toBe(404);
    // Unknown ids and ids of invisible accounts are answered alike.
    const unknown = await as(other, 'GET', '/accounts/no-such-account/code');
    const invisible = await as(other, 'GET', `/accounts/${id}/code`);
    expect(invisible.body).toEqual(unknown.body);
  });

  it('takes all shared access away when the owner removes the account', async () => {
    const id = await ownAccount();
    await as(owner, 'POST', `/accounts/${id}/grants`, { email: member.email, access: 'tokens' });
    expect((await as(owner, 'DELETE', `/accounts/${id}`)).status).toBe(200);
    expect(await viewOf(member, id)).toBeUndefined();
    expect((await as(member, 'GET', `/accounts/${id}/code`)).status).toBe(404);
  });
});

describe('sharing and credential requests', () => {
  it("shows a member's copy without other members, and the owner's view with them", async () => {
    const id = await ownAccount();
    await as(owner, 'POST', `/accounts/${id}/credentials`, {
      username: 'u',
      password: 'p',
      notes: 'n',
    });
    await as(owner, 'POST', `/accounts/${id}/grants`, {
      email: ` ${member.email.toUpperCase()} `,
      access: 'tokens',
    });
    await as(owner, 'POST', `/accounts/${id}/grants`, { email: other.email, access: 'both' });

    const ownerView = await viewOf(owner, id);
    expect(ownerView.members).toEqual([member.email, other.email]);
    expect(ownerView.credentialMembers).toEqual([other.email]);

    const memberView = await viewOf(member, id, '?includeCodes=true');
    expect(memberView).toMatchObject({
      shared: true,
      owner: owner.email,
      members: [],
      hasCredentials: true,
      canViewCredentials: false,
      credentialsRequested: false,
      accessEndsAt: null,
      code: expect.stringMatching(/^\d{6}$/),
    });
    expect(memberView).not.toHaveProperty('credentialRequests');
    expect(memberView).not.toHaveProperty('credentialMembers');
    expect(memberView).not.toHaveProperty('grantExpiry');
    expect((await viewOf(other, id)).canViewCredentials).toBe(true);
  });

  it("changes a member's level with a second grant, both ways", async () => {
    const id = await ownAccount();
    await as(owner, 'POST', `/accounts/${id}/credentials`, { username: 'u', password: 'p' });
    await as(owner, 'POST', `/accounts/${id}/grants`, { email: member.email, access: 'tokens' });
    for (const [access, credentialMembers] of [
      ['both', [member.email]],
      ['tokens', []],
    ] as const) {
      const changed = await as(owner, 'POST', `/accounts/${id}/grants`, {
        email: member.email,
        access,
      });
      expect(changed.status).toBe(200);
      expect(await viewOf(owner, id)).toMatchObject({ members: [member.email], credentialMembers });
      expect((await viewOf(member, id)).canViewCredentials).toBe(access === 'both');
    }
  });

  it('carries a request to the owner, and an approval lets the member read the login details', async () => {
    const id = await ownAccount();
    await as(owner, 'POST', `/accounts/${id}/credentials`, {
      username: 'octo',
      password: 'hunter2',
      notes: '',
    });
    await as(owner, 'POST', `/accounts/${id}/grants`, { email: member.email, access: 'tokens' });
    expect((await as(member, 'GET', `/accounts/${id}/credentials`)).status).toBe(403);

    expect((await as(member, 'POST', `/accounts/${id}/credential-requests`)).status).toBe(200);
    expect((await viewOf(member, id)).credentialsRequested).toBe(true);
    expect((await viewOf(owner, id)).credentialRequests).toEqual([member.email]);

    const decided = await as(owner, 'POST', `/accounts/${id}/credential-requests/decision`, {
      email: member.email,
      approve: true,
    });
    expect(decided.status).toBe(200);
    expect(await viewOf(member, id)).toMatchObject({
      canViewCredentials: true,
      credentialsRequested: false,
    });
    expect((await viewOf(owner, id)).credentialRequests).toEqual([]);
    expect((await as(member, 'GET', `/accounts/${id}/credentials`)).body).toEqual({
      credentials: { username: 'octo', password: 'hunter2', notes: '' },
    });
  });

  it('removes a declined request without giving access', async () => {
    const id = await ownAccount();
    await as(owner, 'POST', `/accounts/${id}/credentials`, {
      username: 'a',
      password: 'b',
      notes: '',
    });
    await as(owner, 'POST', `/accounts/${id}/grants`, { email: member.email, access: 'tokens' });
    await as(member, 'POST', `/accounts/${id}/credential-requests`);
    await as(owner, 'POST', `/accounts/${id}/credential-requests/decision`, {
      email: member.email,
      approve: false,
    });
    expect(await viewOf(member, id)).toMatchObject({
      canViewCredentials: false,
      credentialsRequested: false,
    });
    expect((await viewOf(owner, id)).credentialRequests).toEqual([]);
  });

  it("deleting the login details takes every member's access to them away", async () => {
    const id = await ownAccount();
    await as(owner, 'POST', `/accounts/${id}/credentials`, {
      username: 'a',
      password: 'b',
      notes: '',
    });
    await as(owner, 'POST', `/accounts/${id}/grants`, { email: member.email, access: 'both' });
    expect((await as(owner, 'DELETE', `/accounts/${id}/credentials`)).status).toBe(200);
    expect(await viewOf(member, id)).toMatchObject({
      canViewCredentials: false,
      hasCredentials: false,
    });
    expect((await viewOf(owner, id)).credentialMembers).toEqual([]);
    expect((await as(owner, 'GET', `/accounts/${id}/credentials`)).body).toEqual({
      credentials: null,
    });
  });

  it('revoking removes the member with the pending request', async () => {
    const id = await ownAccount();
    await as(owner, 'POST', `/accounts/${id}/grants`, { email: member.email, access: 'tokens' });
    await as(member, 'POST', `/accounts/${id}/credential-requests`);
    expect(
      (await as(owner, 'DELETE', `/accounts/${id}/grants`, { email: member.email })).status,
    ).toBe(200);
    expect(await viewOf(member, id)).toBeUndefined();
    expect(await viewOf(owner, id)).toMatchObject({ members: [], credentialRequests: [] });
  });

  it.each([
    [
      'a grant to the owner',
      (id: string) =>
        as(owner, 'POST', `/accounts/${id}/grants`, {
          email: ` ${owner.email.toUpperCase()}`,
          access: 'tokens',
        }),
      'own-address',
      'Enter another person’s email address.',
    ],
    [
      '"both" without login details',
      (id: string) =>
        as(owner, 'POST', `/accounts/${id}/grants`, { email: member.email, access: 'both' }),
      'no-credentials',
      'Save credentials before sharing them.',
    ],
    [
      'the same grant twice',
      async (id: string) => {
        const grant = { email: member.email, access: 'tokens' };
        await as(owner, 'POST', `/accounts/${id}/grants`, grant);
        return as(owner, 'POST', `/accounts/${id}/grants`, grant);
      },
      'already-shared',
      'This person already has this access.',
    ],
    [
      'a decision without a request',
      (id: string) =>
        as(owner, 'POST', `/accounts/${id}/credential-requests/decision`, {
          email: member.email,
          approve: false,
        }),
      'no-pending-request',
      'This person has no pending credential request.',
    ],
  ])('refuses %s with 409', async (_case, send, code, error) => {
    const id = await ownAccount();
    const answer = await send(id);
    expect(answer.status).toBe(409);
    expect(answer.body).toEqual({ code, error });
  });

  it('refuses to approve while no login details are saved', async () => {
    const id = await ownAccount();
    await as(owner, 'POST', `/accounts/${id}/grants`, { email: member.email, access: 'tokens' });
    await as(member, 'POST', `/accounts/${id}/credential-requests`);
    const answer = await as(owner, 'POST', `/accounts/${id}/credential-requests/decision`, {
      email: member.email,
      approve: true,
    });
    expect(answer.status).toBe(409);
    expect(answer.body).toEqual({
      code: 'no-credentials',
      error: 'Save credentials before approving a request.',
    });
    expect((await viewOf(owner, id)).credentialRequests).toEqual([member.email]);
  });
});

describe('events', () => {
  it('shows the owner every event about the account and others only their own actions', async () => {
    const id = await ownAccount({ name: 'Events' });
    await as(owner, 'POST', `/accounts/${id}/grants`, { email: member.email, access: 'tokens' });
    await as(member, 'POST', `/accounts/${id}/copied`);
    await as(owner, 'POST', `/accounts/${id}/copied`);

    const ownerEvents = (await as(owner, 'GET', '/events')).body.filter(
      (e: { account: string }) => e.account === 'Events',
    );
    expect(ownerEvents.map((e: { action: string; actor: string }) => [e.action, e.actor])).toEqual([
      ['Copied a code', owner.email],
      ['Copied a code', member.email],
      [`Shared tokens only with ${member.email}`, owner.email],
      ['Added the account', owner.email],
    ]);
    for (const event of ownerEvents) {
      expect(Object.keys(event).sort()).toEqual([
        'account',
        'action',
        'actor',
        'count',
        'created',
        'id',
      ]);
    }
    const memberEvents = (await as(member, 'GET', '/events')).body.filter(
      (e: { account: string }) => e.account === 'Events',
    );
    expect(memberEvents.map((e: { action: string }) => e.action)).toEqual(['Copied a code']);
  });

  it('returns the latest 60, newest first', async () => {
    const user = await stack.identity.createUser(uniqueEmail('busy'));
    // Copies of one account would fold into one event: these are 65 events.
    for (let i = 0; i < 65; i += 1)
      await as(user, 'POST', '/accounts', draft({ name: `Busy ${i}` }));
    const events = (await as(user, 'GET', '/events')).body as {
      id: string;
      created: number;
      action: string;
    }[];
    expect(events).toHaveLength(60);
    expect(new Set(events.map((e) => e.id)).size).toBe(60);
    expect(events.every((e) => e.action === 'Added the account')).toBe(true);
    const created = events.map((e) => e.created);
    expect(created).toEqual([...created].sort((a, b) => b - a));
  });
});
