import { trimWhiteSpace } from '../text-rules';
import { checkImportEntries, type ImportBatch, type ImportCandidate } from './import-entry';
import { importMessages, refuse } from './import-messages';
import type { JsonExportReader } from './json-export-reader';
import { arrayField, isObject, objectsOf, optionalString, type JsonObject } from './json-fields';

// Bitwarden's JSON export: { encrypted, folders, items }, each login item with a
// "login" object whose "totp" holds an otpauth URI or a bare key. Items without
// one are passwords only and have no place among authenticators.

export const bitwardenSource = 'Bitwarden';

const otpauthPrefix = /^otpauth:\/\//i;
const steamPrefix = /^steam:\/\//i;
const standardSettings = { kind: 'totp', algorithm: 'SHA1', digits: 6, period: 30 };

export const bitwardenReader: JsonExportReader = {
  recognises: (json) =>
    isObject(json) && Array.isArray(json.items) && typeof json.encrypted === 'boolean',
  read: async (json) => readBitwarden(json as JsonObject),
};

function readBitwarden(vault: JsonObject): ImportBatch {
  if (vault.encrypted === true) refuse(importMessages.encryptedBitwarden);
  const candidates = objectsOf(arrayField(vault, 'items')).flatMap((item) => {
    const login = item.login;
    if (!isObject(login) || trimWhiteSpace(optionalString(login, 'totp')) === '') return [];
    return [candidateOf(item, login)];
  });
  return { source: bitwardenSource, entries: checkImportEntries(candidates) };
}

function candidateOf(item: JsonObject, login: JsonObject): ImportCandidate {
  const totp = trimWhiteSpace(optionalString(login, 'totp'));
  const name = optionalString(item, 'name');
  const username = optionalString(login, 'username');
  const credentials = {
    username,
    password: optionalString(login, 'password'),
    notes: optionalString(item, 'notes'),
  };
  if (otpauthPrefix.test(totp)) {
    return { uri: totp, defaults: { name, login: username }, credentials };
  }
  // Bitwarden's own "steam://" keys give Steam's five-letter codes.
  const settings = steamPrefix.test(totp)
    ? { ...standardSettings, kind: 'steam' }
    : standardSettings;
  return { name, login: username, secret: totp.replace(steamPrefix, ''), settings, credentials };
}
