import { describe, expect, it } from 'vitest';
import { otpauthMessages } from '../otpauth';
import { setupKeyMessages } from '../setup-key';
import { base32Decode } from '../test-support/base32';
import { refusalOf } from '../test-support/refusal';
import {
  transferPayload,
  transferUri,
  type TransferAccount,
} from '../test-support/transfer-payload';
import type { ImportEntry } from './import-entry';
import { importMessages } from './import-messages';
import { readMigrationUri } from './migration-uri';

const key = 'JBSWY3DPEHPK3PXP';
const secret = base32Decode(key);
const otherSecret = base32Decode('GEZDGNBVGY3TQOJQ');

type Case = [string, TransferAccount, Partial<ImportEntry>];
const unsupportedSettings: [string, Partial<TransferAccount>][] = [
  ['SHA-256', { algorithm: 2 }],
  ['SHA-512', { algorithm: 3 }],
  ['MD5', { algorithm: 4 }],
  ['8 digits', { digits: 2 }],
  ['an unknown type', { type: 7 }],
];

describe('readMigrationUri', () => {
  it.each<Case>([
    [
      'issuer and account',
      { secret, issuer: 'Acme', name: 'alice@example.com' },
      { name: 'Acme', login: 'alice@example.com', secret: key, status: 'ready' },
    ],
    [
      'the issuer only in an "Issuer:account" name',
      { secret, name: 'Acme:alice' },
      { name: 'Acme', login: 'alice', status: 'ready' },
    ],
    [
      'settings left unspecified, read as the defaults',
      { secret, issuer: 'Acme', name: 'alice', algorithm: 0, digits: 0, type: 0 },
      { status: 'ready' },
    ],
    [
      'HOTP',
      { secret, issuer: 'Acme', name: 'alice', type: 1, counter: 5 },
      { status: 'unsupported', reason: otpauthMessages.hotp },
    ],
    ...unsupportedSettings.map(([label, settings]): Case => [
      label,
      { secret, issuer: 'Acme', name: 'alice', ...settings },
      { status: 'unsupported', reason: otpauthMessages.unsupportedCodeSettings },
    ]),
    [
      'a key too short to be one',
      { secret: secret.subarray(0, 5), issuer: 'Acme', name: 'alice' },
      { status: 'invalid', reason: setupKeyMessages.length },
    ],
    ['no issuer at all', { secret, name: 'alice' }, { status: 'invalid' }],
  ])('reads an account with %s', (_label, account, expected) => {
    const batch = readMigrationUri(transferUri(transferPayload([account])));
    expect(batch.source).toBe('Transfer QR code');
    expect(batch.entries).toEqual([expect.objectContaining({ category: 'Work', ...expected })]);
  });

  it('marks the second account with the same key as a duplicate', () => {
    const uri = transferUri(
      transferPayload([
        { secret, issuer: 'Acme', name: 'alice' },
        { secret: otherSecret, issuer: 'Beta', name: 'alice' },
        { secret, issuer: 'Acme copy', name: 'alice' },
      ]),
    );
    expect(readMigrationUri(uri).entries.map((entry) => entry.status)).toEqual([
      'ready',
      'ready',
      'duplicate',
    ]);
  });

  it('tells each code of a batch by its index, size and id', () => {
    const codes = [0, 1, 2].map((index) =>
      transferUri(
        transferPayload(
          [
            {
              secret: base32Decode('MFRGGZDFMZTWQ2L' + 'KMNXW2'.charAt(index)),
              issuer: `S${index}`,
              name: 'a',
            },
          ],
          {
            size: 3,
            index,
            id: -1_234_567,
          },
        ),
      ),
    );
    const batches = codes.map(readMigrationUri);
    expect(batches.map((batch) => batch.batch)).toEqual([
      { index: 0, size: 3, id: -1_234_567 },
      { index: 1, size: 3, id: -1_234_567 },
      { index: 2, size: 3, id: -1_234_567 },
    ]);
    expect(batches.map((batch) => batch.entries[0]?.name)).toEqual(['S0', 'S1', 'S2']);
  });

  it('leaves out the batch of a code that names none', () => {
    expect(readMigrationUri(transferUri(transferPayload([]))).batch).toBeUndefined();
  });

  it('reads "+" in the data as a Base64 digit, not a space', () => {
    // Bytes chosen so the Base64 text holds "+" and "/".
    const payload = transferPayload([
      {
        secret: Uint8Array.of(0xfb, 0xef, 0xbe, 0xff, 0xfe, 0xfb, 0xef, 0xbe, 0xff, 0xfe),
        issuer: 'Acme',
        name: 'alice',
      },
    ]);
    const raw = `otpauth-migration://offline?data=${Buffer.from(payload).toString('base64')}`;
    expect(raw).toContain('+');
    expect(readMigrationUri(raw).entries[0]?.status).toBe('ready');
  });

  it.each([
    ['an otpauth setup URI', `otpauth://totp/Acme:alice?secret=${key}`],
    ['another host', 'otpauth-migration://online?data=CgA%3D'],
    ['no data', 'otpauth-migration://offline?version=1'],
    ['data given twice', 'otpauth-migration://offline?data=EAE%3D&data=EAE%3D'],
    ['data that is not Base64', 'otpauth-migration://offline?data=%%%'],
    [
      'Base64 that is not a payload',
      'otpauth-migration://offline?data=' + encodeURIComponent('/////w=='),
    ],
    [
      'a payload cut short',
      transferUri(transferPayload([{ secret, issuer: 'Acme' }]).subarray(0, 8)),
    ],
    ['an overlong text', `otpauth-migration://offline?data=${'A'.repeat(20_000)}`],
  ])('refuses %s', (_label, text) => {
    expect(refusalOf(() => readMigrationUri(text))).toBe(importMessages.notTransfer);
  });
});
