import { describe, expect, it } from 'vitest';
import { manualEntryMessages } from '../manual-entry';
import { refusalOfPromise } from '../test-support/refusal';
import { importMessages } from './import-messages';
import { writeEncryptedBackup, type BackupAccount } from './mossgate-backup';
import { readImportFile } from './read-import-file';

const password = 'correct horse battery staple';
const acme: BackupAccount = {
  name: 'Acme',
  login: 'alice@example.com',
  secret: 'JBSWY3DPEHPK3PXP',
  category: 'Work',
};
const accounts: BackupAccount[] = [
  acme,
  {
    name: 'Bank',
    login: 'alice',
    secret: 'GEZDGNBVGY3TQOJQ',
    category: 'Personal',
    credentials: { username: 'alice', password: 'pässwörd', notes: 'PIN in the safe' },
  },
];

const bytesOf = (text: string) => new TextEncoder().encode(text);
const readBackup = (envelope: string, withPassword: string | undefined) =>
  readImportFile('backup.json', bytesOf(envelope), withPassword);

// One envelope for the file: each PBKDF2 run at 600,000 iterations takes a noticeable moment.
const envelope = await writeEncryptedBackup(accounts, password);
interface Envelope {
  version: number;
  kdf: { name: string; iterations: number; salt: string };
  cipher: { name: string; iv: string };
  data?: string;
}
const edited = (change: (json: Envelope) => void) => {
  const json = JSON.parse(envelope) as Envelope;
  change(json);
  return JSON.stringify(json);
};

describe('the Mossgate backup', () => {
  it('comes back whole from its envelope, login details and category included', async () => {
    const batch = await readBackup(envelope, password);
    expect(batch.source).toBe('Mossgate backup');
    expect(batch.entries).toEqual(accounts.map((account) => ({ ...account, status: 'ready' })));
  });

  it('writes the documented envelope, with no account in the clear', () => {
    const json = JSON.parse(envelope);
    expect(json).toEqual({
      format: 'mossgate-backup',
      version: 1,
      kdf: { name: 'PBKDF2-SHA-256', iterations: 600_000, salt: expect.any(String) },
      cipher: { name: 'AES-256-GCM', iv: expect.any(String) },
      data: expect.any(String),
    });
    expect(Buffer.from(json.kdf.salt, 'base64')).toHaveLength(16);
    expect(Buffer.from(json.cipher.iv, 'base64')).toHaveLength(12);
    for (const text of ['Acme', 'JBSWY3DPEHPK3PXP', 'pässwörd'])
      expect(envelope).not.toContain(text);
  });

  it('draws a fresh salt and IV for every backup', async () => {
    const again = JSON.parse(await writeEncryptedBackup(accounts, password));
    const first = JSON.parse(envelope);
    expect(again.kdf.salt).not.toBe(first.kdf.salt);
    expect(again.cipher.iv).not.toBe(first.cipher.iv);
  });

  it('checks the accounts it holds as typed ones are', async () => {
    const written = await writeEncryptedBackup(
      [...accounts, { ...acme, name: '' }, { ...acme, name: 'Acme again' }],
      password,
    );
    const entries = (await readBackup(written, password)).entries;
    expect(entries.map((entry) => [entry.status, entry.reason])).toEqual([
      ['ready', undefined],
      ['ready', undefined],
      ['invalid', manualEntryMessages.name],
      ['duplicate', importMessages.duplicate],
    ]);
  });

  it.each([
    ['a wrong password', envelope, 'not the password', importMessages.wrongPassword],
    ['no password', envelope, undefined, importMessages.passwordNeeded],
    ['an empty password', envelope, '', importMessages.passwordNeeded],
    [
      'an altered ciphertext',
      edited((json) => {
        const data = Buffer.from(json.data ?? '', 'base64');
        data[0] = (data[0] ?? 0) ^ 1;
        json.data = data.toString('base64');
      }),
      password,
      importMessages.wrongPassword,
    ],
    ['a newer version', edited((json) => (json.version = 2)), password, importMessages.newerBackup],
    [
      'too few iterations',
      edited((json) => (json.kdf.iterations = 599_999)),
      password,
      importMessages.damaged,
    ],
    [
      'an absurd iteration count',
      edited((json) => (json.kdf.iterations = 2 ** 40)),
      password,
      importMessages.damaged,
    ],
    [
      'another cipher',
      edited((json) => (json.cipher.name = 'AES-128-CBC')),
      password,
      importMessages.damaged,
    ],
    ['a short salt', edited((json) => (json.kdf.salt = 'AAAA')), password, importMessages.damaged],
    [
      'an IV that is not Base64',
      edited((json) => (json.cipher.iv = '#')),
      password,
      importMessages.damaged,
    ],
    ['no data', edited((json) => delete json.data), password, importMessages.damaged],
    ['a cut-off file', envelope.slice(0, -20), password, importMessages.damaged],
  ])('refuses %s', async (_label, text, withPassword, message) => {
    expect(await refusalOfPromise(readBackup(text, withPassword))).toBe(message);
  });
});
