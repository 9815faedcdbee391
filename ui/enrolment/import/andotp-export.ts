import { checkImportEntries, type ImportBatch, type ImportCandidate } from './import-entry';
import type { JsonExportReader } from './json-export-reader';
import {
  isObject,
  objectsOf,
  optionalInteger,
  optionalString,
  stringField,
  type JsonObject,
} from './json-fields';

// andOTP's plain JSON backup: an array of entries, each with its secret, issuer,
// label, type ("TOTP", "HOTP", "STEAM"), algorithm, digits and period.

export const andOtpSource = 'andOTP';

export const andOtpReader: JsonExportReader = {
  recognises: (json) =>
    Array.isArray(json) &&
    json.length > 0 &&
    json.every(
      (entry) =>
        isObject(entry) && typeof entry.secret === 'string' && typeof entry.type === 'string',
    ),
  read: async (json) => readAndOtp(json as readonly unknown[]),
};

function readAndOtp(entries: readonly unknown[]): ImportBatch {
  return { source: andOtpSource, entries: checkImportEntries(objectsOf(entries).map(candidateOf)) };
}

function candidateOf(entry: JsonObject): ImportCandidate {
  return {
    name: optionalString(entry, 'issuer'),
    login: optionalString(entry, 'label'),
    secret: stringField(entry, 'secret'),
    settings: {
      kind: stringField(entry, 'type').toLowerCase(),
      algorithm: (optionalString(entry, 'algorithm') || 'SHA1').toUpperCase().replace('-', ''),
      digits: optionalInteger(entry, 'digits', 6),
      period: optionalInteger(entry, 'period', 30),
    },
  };
}
