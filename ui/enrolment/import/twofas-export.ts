import { base64Decode } from '@bufbuild/protobuf/wire';
import { derivePbkdf2Key } from './pbkdf2-key';
import { openAesGcm } from './aes-gcm';
import { checkImportEntries, type ImportBatch, type ImportCandidate } from './import-entry';
import { importMessages, refuse } from './import-messages';
import type { JsonExportReader } from './json-export-reader';
import {
  arrayField,
  isObject,
  objectField,
  objectsOf,
  optionalInteger,
  optionalString,
  stringField,
  type JsonObject,
} from './json-fields';
import { parseDecryptedJson, passwordBytes } from './password-text';

// 2FAS's backup (.2fas, JSON): { services, schemaVersion, … }, each service with
// its name, its secret and an "otp" object of settings. A password-protected
// backup leaves "services" empty and carries them in "servicesEncrypted" as three
// Base64 parts joined by ":" (ciphertext with its GCM tag, salt, IV); the key is
// PBKDF2-HMAC-SHA-256 of the password, 10,000 iterations, 256 bits.

export const twoFasSource = '2FAS';

const iterations = 10_000;
const ivLength = 12;

export const twoFasReader: JsonExportReader = {
  recognises: (json) =>
    isObject(json) && Array.isArray(json.services) && typeof json.schemaVersion === 'number',
  read: (json, password) => readTwoFas(json as JsonObject, password),
};

async function readTwoFas(backup: JsonObject, password: string | undefined): Promise<ImportBatch> {
  const services =
    typeof backup.servicesEncrypted === 'string'
      ? await openServices(backup.servicesEncrypted, password)
      : arrayField(backup, 'services');
  return {
    source: twoFasSource,
    entries: checkImportEntries(objectsOf(services).map(candidateOf)),
  };
}

async function openServices(
  sealedText: string,
  password: string | undefined,
): Promise<readonly unknown[]> {
  const parts = sealedText.split(':').map(decodePart);
  const [sealed, salt, iv] = parts;
  if (
    parts.length !== 3 ||
    !sealed ||
    !salt ||
    !iv ||
    salt.length === 0 ||
    iv.length !== ivLength
  ) {
    refuse(importMessages.damaged);
  }
  const key = await derivePbkdf2Key(passwordBytes(password), salt, iterations);
  const plaintext = (await openAesGcm(key, iv, sealed)) ?? refuse(importMessages.wrongPassword);
  const services = parseDecryptedJson(plaintext);
  return Array.isArray(services) ? services : refuse(importMessages.damaged);
}

function decodePart(part: string): Uint8Array<ArrayBuffer> {
  try {
    return base64Decode(part);
  } catch {
    return refuse(importMessages.damaged);
  }
}

/** The service's own name is what 2FAS shows, so it names the account; the issuer is a fallback. */
function candidateOf(service: JsonObject): ImportCandidate {
  const otp = objectField(service, 'otp');
  return {
    name: optionalString(service, 'name') || optionalString(otp, 'issuer'),
    login: optionalString(otp, 'account'),
    secret: stringField(service, 'secret'),
    settings: {
      kind: (optionalString(otp, 'tokenType') || 'TOTP').toLowerCase(),
      algorithm: (optionalString(otp, 'algorithm') || 'SHA1').toUpperCase().replace('-', ''),
      digits: optionalInteger(otp, 'digits', 6),
      period: optionalInteger(otp, 'period', 30),
    },
  };
}
