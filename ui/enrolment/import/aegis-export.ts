import { scryptAsync } from '@noble/hashes/scrypt.js';
import { joinBytes, openAesGcm } from './aes-gcm';
import { checkImportEntries, type ImportBatch, type ImportCandidate } from './import-entry';
import { importMessages, refuse } from './import-messages';
import type { JsonExportReader } from './json-export-reader';
import {
  arrayField,
  base64Field,
  hexField,
  integerField,
  isObject,
  objectField,
  objectsOf,
  optionalInteger,
  optionalString,
  stringField,
  type JsonObject,
} from './json-fields';
import { parseDecryptedJson, passwordBytes } from './password-text';

// Aegis's vault file: a header with key slots and the entries database, either as
// JSON ("db" an object) or sealed with AES-256-GCM under a master key ("db" Base64).
// Each password slot holds that master key sealed under a key scrypt derives.

export const aegisSource = 'Aegis';

const passwordSlotType = 1;
const keyLength = 32;
const saltLength = 32;
const nonceLength = 12;
const tagLength = 16;
// Aegis writes N = 2^15, r = 8, p = 1. The file is outside input, so its cost
// is bounded: at most 256 MiB of scrypt memory (128·N·r) and a few seconds.
const maxScryptMemory = 256 * 1024 * 1024;
const maxParallelism = 16;

export const aegisReader: JsonExportReader = {
  recognises: (json) =>
    isObject(json) && isObject(json.header) && 'db' in json && 'version' in json,
  read: (json, password) => readAegis(json as JsonObject, password),
};

async function readAegis(vault: JsonObject, password: string | undefined): Promise<ImportBatch> {
  const database = isObject(vault.db) ? vault.db : await openDatabase(vault, password);
  const entries = objectsOf(arrayField(database, 'entries'));
  return { source: aegisSource, entries: checkImportEntries(entries.map(candidateOf)) };
}

async function openDatabase(vault: JsonObject, password: string | undefined): Promise<JsonObject> {
  const header = objectField(vault, 'header');
  const slots = objectsOf(arrayField(header, 'slots')).filter(
    (slot) => slot.type === passwordSlotType,
  );
  // A vault sealed only with biometrics or a raw key cannot be opened by a password.
  if (slots.length === 0) refuse(importMessages.notExport);
  const secret = passwordBytes(password);
  const masterKey = await firstOpenedSlot(slots, secret);
  const params = objectField(header, 'params');
  const sealed = joinBytes(base64Field(vault, 'db'), hexField(params, 'tag', tagLength));
  const plaintext = await openAesGcm(masterKey, hexField(params, 'nonce', nonceLength), sealed);
  // The master key opened, so a tag that does not match means altered bytes.
  const database = parseDecryptedJson(plaintext ?? refuse(importMessages.damaged));
  return isObject(database) ? database : refuse(importMessages.damaged);
}

/** The master key from the first password slot the password opens. */
async function firstOpenedSlot(
  slots: readonly JsonObject[],
  password: Uint8Array<ArrayBuffer>,
): Promise<Uint8Array<ArrayBuffer>> {
  for (const slot of slots) {
    const keyParams = objectField(slot, 'key_params');
    const sealedKey = joinBytes(
      hexField(slot, 'key', keyLength),
      hexField(keyParams, 'tag', tagLength),
    );
    const slotKey = await deriveSlotKey(slot, password);
    const masterKey = await openAesGcm(
      slotKey,
      hexField(keyParams, 'nonce', nonceLength),
      sealedKey,
    );
    if (masterKey) return masterKey;
  }
  return refuse(importMessages.wrongPassword);
}

async function deriveSlotKey(
  slot: JsonObject,
  password: Uint8Array<ArrayBuffer>,
): Promise<Uint8Array<ArrayBuffer>> {
  const N = integerField(slot, 'n');
  const r = integerField(slot, 'r');
  const p = integerField(slot, 'p');
  const powerOfTwo = N > 1 && (N & (N - 1)) === 0;
  if (!powerOfTwo || r < 1 || p < 1 || p > maxParallelism || 128 * N * r > maxScryptMemory) {
    refuse(importMessages.damaged);
  }
  const salt = hexField(slot, 'salt', saltLength);
  const key = await scryptAsync(password, salt, {
    N,
    r,
    p,
    dkLen: keyLength,
    maxmem: maxScryptMemory + 1024 * r * p,
  });
  return new Uint8Array(key);
}

function candidateOf(entry: JsonObject): ImportCandidate {
  const info = objectField(entry, 'info');
  return {
    name: optionalString(entry, 'issuer'),
    login: optionalString(entry, 'name'),
    secret: stringField(info, 'secret'),
    settings: {
      kind: stringField(entry, 'type').toLowerCase(),
      algorithm: optionalString(info, 'algo').toUpperCase().replace('-', '') || 'SHA1',
      digits: optionalInteger(info, 'digits', 6),
      period: optionalInteger(info, 'period', 30),
    },
  };
}
