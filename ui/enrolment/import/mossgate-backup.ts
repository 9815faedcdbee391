import { base64Encode } from '@bufbuild/protobuf/wire';
import type { AuthenticatorCategory } from '../authenticator-draft';
import { openAesGcm, sealAesGcm } from './aes-gcm';
import {
  checkImportEntries,
  type ImportBatch,
  type ImportCandidate,
  type ImportCredentials,
} from './import-entry';
import { importMessages, refuse } from './import-messages';
import type { JsonExportReader } from './json-export-reader';
import {
  arrayField,
  base64Field,
  integerField,
  isObject,
  objectField,
  objectsOf,
  optionalString,
  stringField,
  type JsonObject,
} from './json-fields';
import { parseDecryptedJson, passwordBytes } from './password-text';
import { derivePbkdf2Key } from './pbkdf2-key';

export const backupSource = 'Mossgate backup';

/** One account as a backup keeps it. */
export interface BackupAccount {
  readonly name: string;
  readonly login: string;
  readonly secret: string;
  readonly category: AuthenticatorCategory;
  readonly credentials?: ImportCredentials;
}

const backupFormat = 'mossgate-backup';
const kdfName = 'PBKDF2-SHA-256';
const cipherName = 'AES-256-GCM';
// OWASP's current figure for PBKDF2-HMAC-SHA-256; fewer would make a stolen file cheap to guess.
const minIterations = 600_000;
// A file is outside input: its count must not be able to stall the window for minutes.
const maxIterations = 10_000_000;
const saltLength = 16;
const ivLength = 12;

/**
 * The accounts sealed with the password in the backup envelope: PBKDF2-SHA-256
 * derives an AES-256-GCM key from a fresh salt, and a fresh IV seals the JSON.
 */
export async function writeEncryptedBackup(
  accounts: readonly BackupAccount[],
  password: string,
): Promise<string> {
  const salt = globalThis.crypto.getRandomValues(new Uint8Array(saltLength));
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(ivLength));
  const key = await derivePbkdf2Key(passwordBytes(password), salt, minIterations);
  const plaintext = new TextEncoder().encode(
    JSON.stringify({ accounts: accounts.map(backupRecord) }),
  );
  const sealed = await sealAesGcm(key, iv, plaintext);
  return JSON.stringify({
    format: backupFormat,
    version: 1,
    kdf: { name: kdfName, iterations: minIterations, salt: base64Encode(salt) },
    cipher: { name: cipherName, iv: base64Encode(iv) },
    data: base64Encode(sealed),
  });
}

/** Reads a backup envelope, recognised by its format mark alone. */
export const mossgateBackupReader: JsonExportReader = {
  recognises: (json) => isObject(json) && json.format === backupFormat,
  read: (json, password) => readBackup(json as JsonObject, password),
};

/** The accounts of a backup envelope, each checked as a typed account would be. */
async function readBackup(
  envelope: JsonObject,
  password: string | undefined,
): Promise<ImportBatch> {
  if (integerField(envelope, 'version') !== 1) {
    refuse(
      integerField(envelope, 'version') > 1 ? importMessages.newerBackup : importMessages.damaged,
    );
  }
  const kdf = objectField(envelope, 'kdf');
  const cipher = objectField(envelope, 'cipher');
  const iterations = integerField(kdf, 'iterations');
  if (
    stringField(kdf, 'name') !== kdfName ||
    stringField(cipher, 'name') !== cipherName ||
    iterations < minIterations ||
    iterations > maxIterations
  ) {
    refuse(importMessages.damaged);
  }
  const salt = base64Field(kdf, 'salt', saltLength);
  const iv = base64Field(cipher, 'iv', ivLength);
  const sealed = base64Field(envelope, 'data');
  const key = await derivePbkdf2Key(passwordBytes(password), salt, iterations);
  // One key seals the whole file, so a tag that does not match most likely means a mistyped password.
  const plaintext = (await openAesGcm(key, iv, sealed)) ?? refuse(importMessages.wrongPassword);
  const contents = parseDecryptedJson(plaintext);
  if (!isObject(contents)) refuse(importMessages.damaged);
  const accounts = objectsOf(arrayField(contents, 'accounts'));
  return { source: backupSource, entries: checkImportEntries(accounts.map(candidateOf)) };
}

/** The record with exactly the backup's fields, whatever else the caller's objects hold. */
function backupRecord(account: BackupAccount): BackupAccount {
  const { name, login, secret, category, credentials } = account;
  if (!credentials) return { name, login, secret, category };
  const { username, password, notes } = credentials;
  return { name, login, secret, category, credentials: { username, password, notes } };
}

function candidateOf(account: JsonObject): ImportCandidate {
  const credentials = account.credentials;
  return {
    name: stringField(account, 'name'),
    login: stringField(account, 'login'),
    secret: stringField(account, 'secret'),
    category: optionalString(account, 'category'),
    ...(isObject(credentials)
      ? {
          credentials: {
            username: optionalString(credentials, 'username'),
            password: optionalString(credentials, 'password'),
            notes: optionalString(credentials, 'notes'),
          },
        }
      : {}),
    // A backup holds only accounts the vault service ran, so their settings are its own.
    settings: { kind: 'totp', algorithm: 'SHA1', digits: 6, period: 30 },
  };
}
