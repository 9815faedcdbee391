import { describe, expect, it } from 'vitest';
import { manualEntryMessages } from '../manual-entry';
import { otpauthMessages } from '../otpauth';
import { setupKeyMessages } from '../setup-key';
import { checkImportEntries, type ImportCandidate } from './import-entry';
import { importMessages } from './import-messages';

const key = 'JBSWY3DPEHPK3PXP';
const otherKey = 'GEZDGNBVGY3TQOJQ';
const standard = { kind: 'totp', algorithm: 'SHA1', digits: 6, period: 30 };
const listed = (fields: Partial<Record<'name' | 'login' | 'secret', string>>, settings = {}) => ({
  name: 'Acme',
  login: 'alice@example.com',
  secret: key,
  ...fields,
  settings: { ...standard, ...settings },
});

describe('checkImportEntries judges each candidate as the add dialog would', () => {
  it.each<[string, ImportCandidate, object]>([
    [
      'listed fields, trimmed, the key normalised',
      listed({ name: ' Acme ', secret: 'jbsw y3dp-ehpk 3pxp' }),
      { name: 'Acme', login: 'alice@example.com', secret: key, status: 'ready' },
    ],
    [
      'an otpauth URI, issuer as the name and the label as the login',
      { uri: `otpauth://totp/Acme:alice@example.com?secret=${key}` },
      { name: 'Acme', login: 'alice@example.com', secret: key, status: 'ready' },
    ],
    [
      'HOTP fields',
      listed({}, { kind: 'hotp' }),
      { name: 'Acme', status: 'unsupported', reason: otpauthMessages.hotp },
    ],
    [
      'an HOTP URI',
      { uri: `otpauth://hotp/Acme:alice?secret=${key}&counter=1` },
      { status: 'unsupported', reason: otpauthMessages.hotp },
    ],
    ...(
      [
        ['SHA-256', { algorithm: 'SHA256' }],
        ['8 digits', { digits: 8 }],
        ['a 60-second period', { period: 60 }],
        ['a Steam code', { kind: 'steam' }],
      ] as const
    ).map(([label, settings]): [string, ImportCandidate, object] => [
      label,
      listed({}, settings),
      { status: 'unsupported', reason: otpauthMessages.unsupportedCodeSettings, secret: key },
    ]),
    [
      'unsupported settings in a URI',
      { uri: `otpauth://totp/Acme:alice?secret=${key}&digits=8` },
      { status: 'unsupported', reason: otpauthMessages.unsupportedCodeSettings },
    ],
    [
      'a key outside the Base32 alphabet, shown as written',
      listed({ secret: ' JBSWY3DPEHPK3PX1 ' }),
      { status: 'invalid', reason: setupKeyMessages.alphabet, secret: 'JBSWY3DPEHPK3PX1' },
    ],
    [
      'an empty key',
      listed({ secret: '' }),
      { status: 'invalid', reason: setupKeyMessages.missing },
    ],
    [
      'an empty name',
      listed({ name: ' ' }),
      { status: 'invalid', reason: manualEntryMessages.name },
    ],
    [
      'a name over 60 characters',
      listed({ name: 'n'.repeat(61) }),
      { status: 'invalid', reason: manualEntryMessages.name },
    ],
    [
      'a login over 255 characters',
      listed({ login: 'l'.repeat(256) }),
      { status: 'invalid', reason: manualEntryMessages.login },
    ],
    [
      'a URI without a name, its other fields shown',
      { uri: `otpauth://totp/alice?secret=${key}` },
      { login: 'alice', secret: key, status: 'invalid', reason: manualEntryMessages.name },
    ],
    [
      'a URI whose two service names disagree',
      { uri: 'otpauth://totp/Acme:alice?secret=' + key + '&issuer=Other' },
      { status: 'invalid', reason: otpauthMessages.issuerMismatch },
    ],
  ])('%s', (_label, candidate, expected) => {
    expect(checkImportEntries([candidate])[0]).toMatchObject(expected);
  });

  it('files the entry under Personal only when the export says so', () => {
    const categories = checkImportEntries([
      { ...listed({}), category: 'Personal' },
      { ...listed({ secret: otherKey }), category: 'personal' },
      listed({ secret: 'MFRGGZDFMZTWQ2LK' }),
    ]).map((entry) => entry.category);
    expect(categories).toEqual(['Personal', 'Work', 'Work']);
  });

  it('keeps login details with the entry, ready or refused', () => {
    const credentials = { username: 'alice', password: 'hunter2', notes: 'recovery codes in safe' };
    const entries = checkImportEntries([
      { ...listed({}), credentials },
      { ...listed({ secret: 'bad' }), credentials },
    ]);
    expect(entries.map((entry) => entry.credentials)).toEqual([credentials, credentials]);
  });

  it('marks a key seen on an earlier ready entry as a duplicate, however it was written', () => {
    const entries = checkImportEntries([
      listed({ name: 'Refused first' }, { digits: 8 }),
      listed({ name: 'First' }),
      listed({ name: 'Other key', secret: otherKey }),
      { uri: `otpauth://totp/Second:bob?secret=${key.toLowerCase()}` },
    ]);
    expect(entries.map((entry) => [entry.name, entry.status, entry.reason])).toEqual([
      ['Refused first', 'unsupported', otpauthMessages.unsupportedCodeSettings],
      ['First', 'ready', undefined],
      ['Other key', 'ready', undefined],
      ['Second', 'duplicate', importMessages.duplicate],
    ]);
  });
});
