import { trimWhiteSpace } from '../text-rules';
import { aegisReader } from './aegis-export';
import { andOtpReader } from './andotp-export';
import { bitwardenReader } from './bitwarden-export';
import type { ImportBatch } from './import-entry';
import { importMessages, refuse } from './import-messages';
import type { JsonExportReader } from './json-export-reader';
import { mossgateBackupReader } from './mossgate-backup';
import { isOtpauthList, readOtpauthList } from './otpauth-list';
import { twoFasReader } from './twofas-export';

// Exports of a few hundred accounts are tens of kilobytes; this leaves room for icons.
const maxFileSize = 16 * 1024 * 1024;

const jsonReaders: readonly JsonExportReader[] = [
  mossgateBackupReader,
  aegisReader,
  twoFasReader,
  bitwardenReader,
  andOtpReader,
];

/**
 * The accounts of an authenticator export, its format told by its content:
 * exports get renamed, so the file name is not consulted. Rejects with an
 * Error with the user-facing reason when the file cannot be read as a whole.
 */
export async function readImportFile(
  _fileName: string,
  bytes: Uint8Array,
  password?: string,
): Promise<ImportBatch> {
  if (bytes.length > maxFileSize) refuse(importMessages.tooLarge);
  const text = trimWhiteSpace(decodeUtf8(bytes));
  if (text.startsWith('{') || text.startsWith('[')) {
    const json = parseJson(text);
    const reader = jsonReaders.find((candidate) => candidate.recognises(json));
    return reader ? reader.read(json, password) : refuse(importMessages.notExport);
  }
  if (isOtpauthList(text)) return readOtpauthList(text);
  return refuse(importMessages.notExport);
}

/** The file's text; every supported export is UTF-8, with or without a byte order mark. */
function decodeUtf8(bytes: Uint8Array): string {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return refuse(importMessages.notExport);
  }
}

/** JSON that does not parse, a cut-off download most often, is a damaged export. */
function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return refuse(importMessages.damaged);
  }
}
