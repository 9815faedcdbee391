import { trimWhiteSpace } from '../text-rules';
import { checkImportEntries, type ImportBatch } from './import-entry';

export const otpauthListSource = 'List of otpauth links';

const otpauthLine = /^otpauth:\/\//i;

function listedLines(text: string): string[] {
  return text
    .split(/\r\n|\r|\n/)
    .map(trimWhiteSpace)
    .filter((line) => line !== '');
}

/** Whether the text is a list of otpauth URIs: at least one, and every non-empty line one. */
export function isOtpauthList(text: string): boolean {
  const lines = listedLines(text);
  return lines.length > 0 && lines.every((line) => otpauthLine.test(line));
}

/** The accounts of an otpauth list, each read as a scanned setup QR code would be. */
export function readOtpauthList(text: string): ImportBatch {
  const candidates = listedLines(text).map((uri) => ({ uri }));
  return { source: otpauthListSource, entries: checkImportEntries(candidates) };
}
