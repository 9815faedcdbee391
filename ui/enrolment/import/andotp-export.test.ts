import { describe, expect, it } from 'vitest';
import { manualEntryMessages } from '../manual-entry';
import { otpauthMessages } from '../otpauth';
import { setupKeyMessages } from '../setup-key';
import { refusalOfPromise } from '../test-support/refusal';
import { importMessages } from './import-messages';
import { readImportFile } from './read-import-file';

const bytesOf = (value: unknown) => new TextEncoder().encode(JSON.stringify(value));

const entry = (issuer: string, label: string, secret: string, settings: object = {}) => ({
  secret,
  issuer,
  label,
  digits: 6,
  type: 'TOTP',
  algorithm: 'SHA1',
  thumbnail: 'Default',
  last_used: 0,
  used_frequency: 0,
  period: 30,
  tags: [],
  ...settings,
});

describe('the andOTP reader', () => {
  it('reads each entry, issuer as the name and label as the login', async () => {
    const batch = await readImportFile(
      'otp_accounts.json',
      bytesOf([
        entry('Acme', 'alice@example.com', 'JBSWY3DPEHPK3PXP'),
        entry('Bank', 'alice', 'GEZDGNBVGY3TQOJQ', { algorithm: 'SHA256' }),
        entry('Shop', 'alice', 'MFRGGZDFMZTWQ2LK', { digits: 8 }),
        entry('Forum', 'alice', 'MFRGGZDFMZTWQ2LK', { period: 60 }),
        entry('Counter', 'alice', 'MFRGGZDFMZTWQ2LK', { type: 'HOTP', counter: 1 }),
        entry('Games', 'alice', 'MFRGGZDFMZTWQ2LK', { type: 'STEAM', digits: 5 }),
        entry('Typo', 'alice', 'JBSWY3DPEHPK3PX1'),
        entry('Nameless', '', 'MFRGGZDFMZTWQ2LK'),
        entry('Acme copy', 'alice', 'jbswy3dpehpk3pxp'),
      ]),
    );
    expect(batch.source).toBe('andOTP');
    expect(batch.entries[0]).toEqual({
      name: 'Acme',
      login: 'alice@example.com',
      secret: 'JBSWY3DPEHPK3PXP',
      category: 'Work',
      status: 'ready',
    });
    expect(batch.entries.map((row) => [row.name, row.status, row.reason])).toEqual([
      ['Acme', 'ready', undefined],
      ['Bank', 'unsupported', otpauthMessages.unsupportedCodeSettings],
      ['Shop', 'unsupported', otpauthMessages.unsupportedCodeSettings],
      ['Forum', 'unsupported', otpauthMessages.unsupportedCodeSettings],
      ['Counter', 'unsupported', otpauthMessages.hotp],
      ['Games', 'unsupported', otpauthMessages.unsupportedCodeSettings],
      ['Typo', 'invalid', setupKeyMessages.alphabet],
      ['Nameless', 'invalid', manualEntryMessages.login],
      ['Acme copy', 'duplicate', importMessages.duplicate],
    ]);
  });

  it.each([
    ['an empty list', [], importMessages.notExport],
    ['a list of something else', [{ name: 'x' }], importMessages.notExport],
    [
      'digits written as text',
      [entry('Acme', 'a', 'JBSWY3DPEHPK3PXP', { digits: '6' })],
      importMessages.damaged,
    ],
  ])('refuses %s', async (_label, file, message) => {
    expect(await refusalOfPromise(readImportFile('otp_accounts.json', bytesOf(file)))).toBe(
      message,
    );
  });
});
