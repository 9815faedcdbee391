import { describe, expect, it } from 'vitest';
import { manualEntryMessages } from '../manual-entry';
import { otpauthMessages } from '../otpauth';
import { refusalOfPromise } from '../test-support/refusal';
import { importMessages } from './import-messages';
import { readImportFile } from './read-import-file';

const key = 'JBSWY3DPEHPK3PXP';
const bytesOf = (text: string) => new TextEncoder().encode(text);

describe('readImportFile on a list of otpauth URIs', () => {
  it('reads one account a line, blank lines and a byte order mark ignored', async () => {
    const list = [
      `\ufeffotpauth://totp/Acme:alice?secret=${key}`,
      '',
      `OTPAUTH://TOTP/Beta:bob?secret=GEZDGNBVGY3TQOJQ&issuer=Beta\r`,
      `otpauth://hotp/Gamma:carol?secret=MFRGGZDFMZTWQ2LK&counter=0`,
      `otpauth://totp/Delta:dave?secret=MFRGGZDFMZTWQ2LK&algorithm=SHA256`,
      `otpauth://totp/dave?secret=MFRGGZDFMZTWQ2LK`,
      `otpauth://totp/Acme:alice2?secret=${key}`,
    ].join('\n');
    const batch = await readImportFile('accounts.txt', bytesOf(list));
    expect(batch.source).toBe('List of otpauth links');
    expect(batch.entries.map((entry) => [entry.name, entry.status, entry.reason])).toEqual([
      ['Acme', 'ready', undefined],
      ['Beta', 'ready', undefined],
      ['Gamma', 'unsupported', otpauthMessages.hotp],
      ['Delta', 'unsupported', otpauthMessages.unsupportedCodeSettings],
      ['', 'invalid', manualEntryMessages.name],
      ['Acme', 'duplicate', importMessages.duplicate],
    ]);
  });

  it('recognises the content whatever the file is called', async () => {
    const batch = await readImportFile('backup.json', bytesOf(`otpauth://totp/A:b?secret=${key}`));
    expect(batch.entries).toHaveLength(1);
  });
});

describe('readImportFile refuses', () => {
  it.each([
    ['an empty file', bytesOf(''), importMessages.notExport],
    [
      'plain text',
      bytesOf('my codes:\notpauth://totp/A:b?secret=' + key),
      importMessages.notExport,
    ],
    [
      'bytes that are not UTF-8',
      Uint8Array.of(0x50, 0x4b, 0x03, 0x04, 0xff, 0xfe),
      importMessages.notExport,
    ],
    ['JSON of no known export', bytesOf('{"accounts": []}'), importMessages.notExport],
    ['JSON cut short', bytesOf('{"format": "mossgate-backup", "vers'), importMessages.damaged],
    ['a file over 16 MiB', new Uint8Array(16 * 1024 * 1024 + 1), importMessages.tooLarge],
  ])('%s', async (_label, bytes, message) => {
    expect(await refusalOfPromise(readImportFile('export', bytes))).toBe(message);
  });
});
