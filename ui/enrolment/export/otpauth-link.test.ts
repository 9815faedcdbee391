import { describe, expect, it } from 'vitest';
import { readImportFile } from '../import';
import { parseOtpauthUri } from '../otpauth';
import { otpauthLink, otpauthList } from './otpauth-link';

const accounts = [
  { name: 'Acme', login: 'ana@example.com', secret: 'JBSWY3DPEHPK3PXP', category: 'Work' as const },
  // Characters that a label must escape: spaces, "?", "&", "#", "%", "/" and non-ASCII.
  {
    name: 'R&D / Lab #1',
    login: 'ana?x=1 % ü',
    secret: 'GEZDGNBVGY3TQOJQ',
    category: 'Personal' as const,
  },
];

describe('otpauth links', () => {
  it.each(accounts)('read back as the same setup: $name', (account) => {
    expect(parseOtpauthUri(otpauthLink(account))).toMatchObject({
      name: account.name,
      login: account.login,
      secret: account.secret,
    });
  });

  it('make a list that the import reads back whole', async () => {
    const batch = await readImportFile(
      'accounts.txt',
      new TextEncoder().encode(otpauthList(accounts)),
    );
    expect(
      batch.entries.map(({ name, login, secret, status }) => ({ name, login, secret, status })),
    ).toEqual(
      accounts.map(({ name, login, secret }) => ({ name, login, secret, status: 'ready' })),
    );
  });
});
