import { describe, expect, it } from 'vitest';
import { manualEntryMessages } from '../manual-entry';
import { otpauthMessages } from '../otpauth';
import { setupKeyMessages } from '../setup-key';
import { refusalOfPromise } from '../test-support/refusal';
import { importMessages } from './import-messages';
import { readImportFile } from './read-import-file';

const key = 'JBSWY3DPEHPK3PXP';
const bytesOf = (value: unknown) => new TextEncoder().encode(JSON.stringify(value));

const item = (
  name: string,
  totp: string | null,
  username = 'alice',
  notes: string | null = null,
) => ({
  id: `id-${name}`,
  folderId: null,
  type: 1,
  name,
  notes,
  favorite: false,
  login: {
    uris: [{ match: null, uri: 'https://example.com' }],
    username,
    password: 'pw-' + name,
    totp,
  },
});

const vault = (items: unknown[]) => ({ encrypted: false, folders: [], items });

describe('the Bitwarden reader', () => {
  it('takes each login with a code, its login details kept beside it', async () => {
    const batch = await readImportFile(
      'bitwarden.json',
      bytesOf(
        vault([
          item(
            'Acme',
            `otpauth://totp/Acme:alice@example.com?secret=${key}&issuer=Acme`,
            'alice',
            'backup codes in drawer',
          ),
          item('Bank', 'GEZD GNBV GY3T QOJQ', 'bob'),
          item('Password only', null),
          item('Empty code', ''),
          { type: 2, name: 'A secure note', notes: 'text', secureNote: { type: 0 } },
        ]),
      ),
    );
    expect(batch.source).toBe('Bitwarden');
    expect(batch.entries).toEqual([
      {
        name: 'Acme',
        login: 'alice@example.com',
        secret: key,
        category: 'Work',
        credentials: { username: 'alice', password: 'pw-Acme', notes: 'backup codes in drawer' },
        status: 'ready',
      },
      {
        name: 'Bank',
        login: 'bob',
        secret: 'GEZDGNBVGY3TQOJQ',
        category: 'Work',
        credentials: { username: 'bob', password: 'pw-Bank', notes: '' },
        status: 'ready',
      },
    ]);
  });

  it.each([
    [
      'a URI without a label, named after the item and its username',
      item('Forum', `otpauth://totp/?secret=${key}`, 'carol'),
      { name: 'Forum', login: 'carol', status: 'ready' },
    ],
    [
      'an HOTP URI',
      item('Counter', `otpauth://hotp/Counter:alice?secret=${key}&counter=1`),
      { status: 'unsupported', reason: otpauthMessages.hotp },
    ],
    [
      'a Steam key',
      item('Games', `steam://${key}`),
      {
        name: 'Games',
        secret: key,
        status: 'unsupported',
        reason: otpauthMessages.unsupportedCodeSettings,
      },
    ],
    [
      'a mistyped bare key',
      item('Typo', 'JBSWY3DPEHPK3PX1'),
      { status: 'invalid', reason: setupKeyMessages.alphabet },
    ],
    [
      'an item without a name',
      item('', key),
      { status: 'invalid', reason: manualEntryMessages.name },
    ],
    [
      'a login without a username',
      item('Shop', key, ''),
      { status: 'invalid', reason: manualEntryMessages.login },
    ],
  ])('judges %s', async (_label, entry, expected) => {
    const batch = await readImportFile('bitwarden.json', bytesOf(vault([entry])));
    expect(batch.entries).toEqual([expect.objectContaining(expected)]);
  });

  it('marks a second item with the same key as a duplicate', async () => {
    const batch = await readImportFile(
      'bitwarden.json',
      bytesOf(vault([item('One', key), item('Two', key.toLowerCase())])),
    );
    expect(batch.entries.map((entry) => entry.status)).toEqual(['ready', 'duplicate']);
  });

  it.each([
    [
      'an encrypted export',
      { encrypted: true, passwordProtected: true, data: 'x', items: [] },
      importMessages.encryptedBitwarden,
    ],
    ['an item list that is no list', { encrypted: false, items: {} }, importMessages.notExport],
    ['an item that is no object', vault(['item']), importMessages.damaged],
    [
      'a code that is no text',
      vault([item('Acme', null), { ...item('B', null), login: { totp: 5 } }]),
      importMessages.damaged,
    ],
  ])('refuses %s', async (_label, file, message) => {
    expect(await refusalOfPromise(readImportFile('bitwarden.json', bytesOf(file)))).toBe(message);
  });
});
