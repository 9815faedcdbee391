// Whom a grant reaches: the person the identity provider knows by the address
// the owner typed, in whatever case it was typed, and nobody else, however
// alike the two addresses look once lower-cased letter by letter.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { call, draft, startStack, type Stack, type TestUser } from './harness';

let stack: Stack;
beforeAll(async () => {
  stack = await startStack();
}, 90_000);
afterAll(async () => {
  await stack?.stop();
});

const as = (user: TestUser, method: string, path: string, body?: unknown) =>
  call(stack.vault.origin, method, path, { token: user.token, body });

async function sharedAccount(owner: TestUser, email: string): Promise<string> {
  const added = await as(owner, 'POST', '/accounts', draft());
  expect(added.status).toBe(201);
  const id = String(added.body.id);
  const granted = await as(owner, 'POST', `/accounts/${id}/grants`, { email, access: 'tokens' });
  expect(granted.status).toBe(200);
  return id;
}

async function sees(user: TestUser, id: string): Promise<boolean> {
  const listed = await as(user, 'GET', '/accounts');
  return listed.body.some((account: { id: string }) => account.id === id);
}

interface Row {
  what: string;
  typed: string; // what the owner types
  member: string; // what the member signed up with
  stored: string; // the provider's form of both
  lookalike?: string; // another person's address, equal to `typed` under towlower or NFKC
}

// Addresses are fixed rather than unique: this file's emulator is its own.
const table: Row[] = [
  {
    what: 'İ (the provider keeps its dot)',
    typed: 'İlker@Example.com',
    member: 'İLKER@example.com',
    stored: 'i\u0307lker@example.com',
    lookalike: 'ilker@example.com',
  },
  {
    what: 'a capital sigma ending a word',
    typed: 'ΟΔΟΣ@example.com',
    member: 'οδος@example.com',
    stored: 'οδος@example.com',
    lookalike: 'οδοσ@example.com',
  },
  {
    what: 'dotless ı',
    typed: 'ıLKA@example.com',
    member: 'ılka@example.com',
    stored: 'ılka@example.com',
    lookalike: 'ilka@example.com',
  },
  {
    what: 'ß',
    typed: 'Straße@Example.com',
    member: 'STRAßE@example.com',
    stored: 'straße@example.com',
    lookalike: 'strasse@example.com',
  },
  {
    what: 'a precomposed É',
    typed: 'ÉLODIE@example.com',
    member: 'élodie@example.com',
    stored: 'élodie@example.com',
    lookalike: 'e\u0301lodie@example.com',
  },
  {
    what: 'full-width letters',
    typed: 'ＡＢＣ@example.com',
    member: 'ａｂｃ@example.com',
    stored: 'ａｂｃ@example.com',
    lookalike: 'abc@example.com',
  },
  // The provider folds KELVIN SIGN to k itself: "kelvin@…" and "\u212Aelvin@…"
  // cannot be two people there, so there is no look-alike to keep out.
  {
    what: 'KELVIN SIGN',
    typed: '\u212Aelvin@example.com',
    member: 'kelvin@example.com',
    stored: 'kelvin@example.com',
  },
  {
    what: 'Cherokee',
    typed: 'ᏣᎳᎩ@example.com',
    member: 'ꮳꮃꭹ@example.com',
    stored: 'ꮳꮃꭹ@example.com',
  },
  {
    what: 'title-case ǅ',
    typed: 'ǅur@example.com',
    member: 'ǄUR@example.com',
    stored: 'ǆur@example.com',
  },
];

describe.each(table)('a grant typed with $what', (row) => {
  it('reaches the person who signed up with it, and not the look-alike', async () => {
    const [owner, member, lookalike] = await Promise.all([
      stack.identity.createUser(`owner-of-${row.stored}`),
      stack.identity.createUser(row.member),
      row.lookalike ? stack.identity.createUser(row.lookalike) : undefined,
    ]);
    expect((await as(member, 'GET', '/auth/me')).body.email).toBe(row.stored);
    const id = await sharedAccount(owner, row.typed);

    const list = await as(owner, 'GET', '/accounts');
    expect(list.body.find((account: { id: string }) => account.id === id).members).toEqual([
      row.stored,
    ]);
    expect(await sees(member, id)).toBe(true);
    if (lookalike) expect(await sees(lookalike, id)).toBe(false);
  });
});

describe('addresses in other forms', () => {
  it('decides and revokes by the address in any case', async () => {
    const [owner, member] = await Promise.all([
      stack.identity.createUser('owner-of-ipek@example.com'),
      stack.identity.createUser('İpek@example.com'),
    ]);
    const id = await sharedAccount(owner, 'İPEK@EXAMPLE.COM');
    await as(owner, 'POST', `/accounts/${id}/credentials`, { username: 'u', password: 'p' });
    expect((await as(member, 'POST', `/accounts/${id}/credential-requests`)).status).toBe(200);

    const decided = await as(owner, 'POST', `/accounts/${id}/credential-requests/decision`, {
      email: 'İpek@Example.com',
      approve: true,
    });
    expect(decided.status).toBe(200);
    expect((await as(member, 'GET', `/accounts/${id}/credentials`)).status).toBe(200);

    const revoked = await as(owner, 'DELETE', `/accounts/${id}/grants`, {
      email: 'İPEK@example.com',
    });
    expect(revoked.status).toBe(200);
    expect(await sees(member, id)).toBe(false);
  });

  it("refuses the owner's own address only in the owner's own form", async () => {
    const owner = await stack.identity.createUser('İnci@example.com');
    const added = await as(owner, 'POST', '/accounts', draft());
    const grant = (email: string) =>
      as(owner, 'POST', `/accounts/${added.body.id}/grants`, { email, access: 'tokens' });
    expect((await grant('İNCI@EXAMPLE.COM')).body.code).toBe('own-address');
    // Someone else's address for the provider.
    expect((await grant('inci@example.com')).status).toBe(200);
  });

  it('keeps a person the provider knows with surrounding spaces apart from the bare address', async () => {
    // The emulator stores an address as it was sent, spaces included, as a second person.
    const [owner, bare, spaced] = await Promise.all([
      stack.identity.createUser('owner-of-spaced@example.com'),
      stack.identity.createUser('spaced@example.com'),
      stack.identity.createUser(' spaced@example.com '),
    ]);
    expect((await as(spaced, 'GET', '/auth/me')).body.email).toBe(' spaced@example.com ');
    // The owner's stray spaces are still trimmed away.
    const id = await sharedAccount(owner, ' Spaced@example.com ');
    expect(await sees(bare, id)).toBe(true);
    expect(await sees(spaced, id)).toBe(false);
  });
});
