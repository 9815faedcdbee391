import { scrypt } from '@noble/hashes/scrypt.js';
import { describe, expect, it } from 'vitest';
import { otpauthMessages } from '../otpauth';
import { setupKeyMessages } from '../setup-key';
import { refusalOfPromise } from '../test-support/refusal';
import { sealAesGcm } from './aes-gcm';
import { importMessages } from './import-messages';
import { readImportFile } from './read-import-file';

const password = 'aegis passphrase';
const bytesOf = (text: string) => new TextEncoder().encode(text);
const hex = (bytes: Uint8Array) => Buffer.from(bytes).toString('hex');

const entry = (issuer: string, name: string, secret: string, info: object = {}, type = 'totp') => ({
  type,
  uuid: '00000000-0000-4000-8000-000000000000',
  name,
  issuer,
  note: '',
  favorite: false,
  icon: null,
  info: { secret, algo: 'SHA1', digits: 6, period: 30, ...info },
  groups: [],
});

const database = {
  version: 3,
  entries: [
    entry('Acme', 'alice@example.com', 'JBSWY3DPEHPK3PXP'),
    entry('Bank', 'alice', 'GEZDGNBVGY3TQOJQ', { algo: 'SHA256' }),
    entry('Shop', 'alice', 'MFRGGZDFMZTWQ2LK', { digits: 8 }),
    entry('Forum', 'alice', 'MFRGGZDFMZTWQ2LK', { period: 60 }),
    entry('Counter', 'alice', 'MFRGGZDFMZTWQ2LK', { counter: 3 }, 'hotp'),
    entry('Games', 'alice', 'MFRGGZDFMZTWQ2LK', {}, 'steam'),
    entry('Typo', 'alice', 'JBSWY3DPEHPK3PX1'),
    entry('', 'nameless', 'MFRGGZDFMZTWQ2LK'),
    entry('Acme copy', 'alice', 'jbswy3dpehpk3pxp'),
  ],
  groups: [],
};

const expectedRows = [
  ['Acme', 'ready', undefined],
  ['Bank', 'unsupported', otpauthMessages.unsupportedCodeSettings],
  ['Shop', 'unsupported', otpauthMessages.unsupportedCodeSettings],
  ['Forum', 'unsupported', otpauthMessages.unsupportedCodeSettings],
  ['Counter', 'unsupported', otpauthMessages.hotp],
  ['Games', 'unsupported', otpauthMessages.unsupportedCodeSettings],
  ['Typo', 'invalid', setupKeyMessages.alphabet],
  ['', 'invalid', 'Enter the service or platform name (up to 60 characters).'],
  ['Acme copy', 'duplicate', importMessages.duplicate],
];

const plainVault = { version: 1, header: { slots: null, params: null }, db: database };

/** A vault sealed as Aegis documents it, with a small scrypt cost to keep the test quick. */
async function sealedVault(slotPassword: string) {
  const random = (length: number) => globalThis.crypto.getRandomValues(new Uint8Array(length));
  const masterKey = random(32);
  const salt = random(32);
  const slotKey = new Uint8Array(scrypt(slotPassword, salt, { N: 1024, r: 8, p: 1, dkLen: 32 }));
  const keyNonce = random(12);
  const sealedKey = await sealAesGcm(slotKey, keyNonce, masterKey);
  const dbNonce = random(12);
  const sealedDb = await sealAesGcm(masterKey, dbNonce, bytesOf(JSON.stringify(database)));
  const slot = {
    type: 1,
    uuid: '00000000-0000-4000-8000-000000000001',
    key: hex(sealedKey.subarray(0, 32)),
    key_params: { nonce: hex(keyNonce), tag: hex(sealedKey.subarray(32)) },
    n: 1024,
    r: 8,
    p: 1,
    salt: hex(salt),
    repaired: true,
  };
  return {
    version: 1,
    header: {
      slots: [{ type: 2, uuid: 'biometric', key: '00', key_params: {} }, slot],
      params: { nonce: hex(dbNonce), tag: hex(sealedDb.subarray(-16)) },
    },
    db: Buffer.from(sealedDb.subarray(0, -16)).toString('base64'),
  };
}

const encrypted = await sealedVault(password);
type Vault = typeof encrypted;
const edited = (change: (vault: Vault) => void) => {
  const vault = structuredClone(encrypted);
  change(vault);
  return vault;
};
const rowsOf = async (vault: object, withPassword?: string) =>
  (await readImportFile('aegis.json', bytesOf(JSON.stringify(vault)), withPassword)).entries.map(
    (row) => [row.name, row.status, row.reason],
  );

describe('the Aegis reader', () => {
  it('reads a plain export, issuer as the name and the entry name as the login', async () => {
    const batch = await readImportFile('aegis.json', bytesOf(JSON.stringify(plainVault)));
    expect(batch.source).toBe('Aegis');
    expect(batch.entries[0]).toEqual({
      name: 'Acme',
      login: 'alice@example.com',
      secret: 'JBSWY3DPEHPK3PXP',
      category: 'Work',
      status: 'ready',
    });
    expect(await rowsOf(plainVault)).toEqual(expectedRows);
  });

  it('opens an encrypted export with its password slot', async () => {
    expect(await rowsOf(encrypted, password)).toEqual(expectedRows);
  });

  it.each([
    ['a wrong password', encrypted, 'wrong', importMessages.wrongPassword],
    ['no password', encrypted, undefined, importMessages.passwordNeeded],
    [
      'a database altered after sealing',
      edited((vault) => (vault.db = Buffer.from('tampered contents').toString('base64'))),
      password,
      importMessages.damaged,
    ],
    [
      'no password slot',
      edited((vault) => (vault.header.slots = vault.header.slots.slice(0, 1))),
      password,
      importMessages.notExport,
    ],
    [
      'a scrypt cost past the bound',
      edited((vault) => Object.assign(vault.header.slots[1] ?? {}, { n: 2 ** 20, r: 8 })),
      password,
      importMessages.damaged,
    ],
    [
      'a scrypt cost that is no power of two',
      edited((vault) => Object.assign(vault.header.slots[1] ?? {}, { n: 1000 })),
      password,
      importMessages.damaged,
    ],
    [
      'a short nonce',
      edited((vault) => (vault.header.params.nonce = '00')),
      password,
      importMessages.damaged,
    ],
    [
      'an entry without its settings',
      { ...plainVault, db: { ...database, entries: [{ type: 'totp', name: 'a' }] } },
      undefined,
      importMessages.damaged,
    ],
  ])('refuses %s', async (_label, vault, withPassword, message) => {
    expect(await refusalOfPromise(rowsOf(vault, withPassword))).toBe(message);
  });
});
