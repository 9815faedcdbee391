import { describe, expect, it } from 'vitest';
import { manualEntryMessages } from '../manual-entry';
import { otpauthMessages } from '../otpauth';
import { setupKeyMessages } from '../setup-key';
import { refusalOfPromise } from '../test-support/refusal';
import { sealAesGcm } from './aes-gcm';
import { importMessages } from './import-messages';
import { derivePbkdf2Key } from './pbkdf2-key';
import { readImportFile } from './read-import-file';

const password = '2fas passphrase';
const bytesOf = (value: unknown) => new TextEncoder().encode(JSON.stringify(value));
const base64 = (bytes: Uint8Array) => Buffer.from(bytes).toString('base64');

const service = (name: string, account: string, secret: string, otp: object = {}) => ({
  name,
  secret,
  updatedAt: 0,
  otp: {
    label: `${name}:${account}`,
    account,
    issuer: name,
    digits: 6,
    period: 30,
    algorithm: 'SHA1',
    tokenType: 'TOTP',
    source: 'Link',
    ...otp,
  },
  order: { position: 0 },
});

const services = [
  service('Acme', 'alice@example.com', 'JBSWY3DPEHPK3PXP'),
  service('Bank', 'alice', 'GEZDGNBVGY3TQOJQ', { algorithm: 'SHA512' }),
  service('Shop', 'alice', 'MFRGGZDFMZTWQ2LK', { digits: 7 }),
  service('Forum', 'alice', 'MFRGGZDFMZTWQ2LK', { period: 90 }),
  service('Counter', 'alice', 'MFRGGZDFMZTWQ2LK', { tokenType: 'HOTP', counter: 2 }),
  service('Games', 'alice', 'MFRGGZDFMZTWQ2LK', { tokenType: 'STEAM' }),
  service('Typo', 'alice', 'JBSWY3DPEHPK3PX1'),
  service('Anonymous', '', 'MFRGGZDFMZTWQ2LK'),
  service('Acme copy', 'alice', 'JBSW Y3DP EHPK 3PXP'),
];

const expectedRows = [
  ['Acme', 'ready', undefined],
  ['Bank', 'unsupported', otpauthMessages.unsupportedCodeSettings],
  ['Shop', 'unsupported', otpauthMessages.unsupportedCodeSettings],
  ['Forum', 'unsupported', otpauthMessages.unsupportedCodeSettings],
  ['Counter', 'unsupported', otpauthMessages.hotp],
  ['Games', 'unsupported', otpauthMessages.unsupportedCodeSettings],
  ['Typo', 'invalid', setupKeyMessages.alphabet],
  ['Anonymous', 'invalid', manualEntryMessages.login],
  ['Acme copy', 'duplicate', importMessages.duplicate],
];

const backup = (fields: object) => ({
  services: [],
  groups: [],
  updatedAt: 0,
  schemaVersion: 4,
  appVersionCode: 5000012,
  appOrigin: 'android',
  ...fields,
});

/** Services sealed as the 2FAS backup describes: ciphertext with tag, salt and IV, each Base64. */
async function sealed(contents: unknown, sealingPassword: string): Promise<string> {
  const salt = globalThis.crypto.getRandomValues(new Uint8Array(256));
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(12));
  const key = await derivePbkdf2Key(new TextEncoder().encode(sealingPassword), salt, 10_000);
  const ciphertext = await sealAesGcm(key, iv, bytesOf(contents));
  return [ciphertext, salt, iv].map(base64).join(':');
}

const sealedServices = await sealed(services, password);
const encrypted = backup({ servicesEncrypted: sealedServices });
const sealedObject = backup({ servicesEncrypted: await sealed({ services }, password) });
const rowsOf = async (file: object, withPassword?: string) =>
  (await readImportFile('backup.2fas', bytesOf(file), withPassword)).entries.map((row) => [
    row.name,
    row.status,
    row.reason,
  ]);

describe('the 2FAS reader', () => {
  it('reads a plain backup, the service name as the name and the account as the login', async () => {
    const batch = await readImportFile('backup.2fas', bytesOf(backup({ services })));
    expect(batch.source).toBe('2FAS');
    expect(batch.entries[0]).toEqual({
      name: 'Acme',
      login: 'alice@example.com',
      secret: 'JBSWY3DPEHPK3PXP',
      category: 'Work',
      status: 'ready',
    });
    expect(await rowsOf(backup({ services }))).toEqual(expectedRows);
  });

  it('opens a password-protected backup', async () => {
    expect(await rowsOf(encrypted, password)).toEqual(expectedRows);
  });

  it.each([
    ['a wrong password', encrypted, 'wrong', importMessages.wrongPassword],
    ['no password', encrypted, undefined, importMessages.passwordNeeded],
    [
      'services sealed as something other than a list',
      sealedObject,
      password,
      importMessages.damaged,
    ],
    [
      'a sealed text missing its IV',
      backup({ servicesEncrypted: sealedServices.split(':').slice(0, 2).join(':') }),
      password,
      importMessages.damaged,
    ],
    [
      'a sealed text that is not Base64',
      backup({ servicesEncrypted: '#:#:#' }),
      password,
      importMessages.damaged,
    ],
    [
      'a service without its settings',
      backup({ services: [{ name: 'Acme', secret: 'JBSWY3DPEHPK3PXP' }] }),
      undefined,
      importMessages.damaged,
    ],
  ])('refuses %s', async (_label, file, withPassword, message) => {
    expect(await refusalOfPromise(rowsOf(file, withPassword))).toBe(message);
  });
});
