import { base64Decode } from '@bufbuild/protobuf/wire';
import { trimWhiteSpace } from '../text-rules';
import { base32Encode } from './base32-encode';
import { checkImportEntries, type ImportBatch, type ImportCandidate } from './import-entry';
import { importMessages, refuse } from './import-messages';
import { decodeMigrationPayload, type OtpParameters } from './migration-payload';
import { isTransferUri } from './transfer-uri';

export const transferSource = 'Transfer QR code';

// A transfer code holds at most a few kilobytes; anything longer is not one.
const maxUriLength = 16384;
const algorithmNames = ['SHA1', 'SHA1', 'SHA256', 'SHA512', 'MD5'];

/**
 * The accounts of one transfer QR code (otpauth-migration://offline?data=…),
 * with its place in a batch of codes. Throws an Error with the user-facing
 * reason when the text is not such a code.
 */
export function readMigrationUri(text: string): ImportBatch {
  if (text.length > maxUriLength) refuse(importMessages.notTransfer);
  const uri = trimWhiteSpace(text);
  if (!isTransferUri(uri)) refuse(importMessages.notTransfer);
  const payload = decodeOrRefuse(dataParameter(uri.slice(uri.indexOf('?') + 1)));
  const batch =
    payload.batchSize > 0
      ? { batch: { index: payload.batchIndex, size: payload.batchSize, id: payload.batchId } }
      : {};
  return {
    source: transferSource,
    entries: checkImportEntries(payload.otpParameters.map(candidateOf)),
    ...batch,
  };
}

/**
 * The "data" value, percent-decoded but with "+" kept: it is a Base64 digit
 * here, not an encoded space as URLSearchParams would read it.
 */
function dataParameter(query: string): string {
  const values = query
    .split('&')
    .filter((pair) => pair.startsWith('data='))
    .map((pair) => pair.slice('data='.length));
  if (values.length !== 1) refuse(importMessages.notTransfer);
  try {
    return decodeURIComponent(values[0] ?? '');
  } catch {
    return refuse(importMessages.notTransfer);
  }
}

function decodeOrRefuse(data: string) {
  try {
    return decodeMigrationPayload(base64Decode(data));
  } catch {
    return refuse(importMessages.notTransfer);
  }
}

/** The account as the add dialog would take it; "unspecified" settings are the defaults. */
function candidateOf(parameters: OtpParameters): ImportCandidate {
  // Some apps write the label as "Issuer:login", as an otpauth URI does.
  const pieces = parameters.name.split(':');
  const labelIssuer = pieces.length === 2 ? (pieces[0] ?? '') : '';
  const login = pieces.length === 2 ? (pieces[1] ?? '') : parameters.name;
  return {
    name: parameters.issuer || labelIssuer,
    login,
    secret: base32Encode(parameters.secret),
    settings: {
      kind: parameters.type === 1 ? 'hotp' : parameters.type <= 2 ? 'totp' : 'unknown',
      algorithm: algorithmNames[parameters.algorithm] ?? 'unknown',
      digits: parameters.digits === 2 ? 8 : parameters.digits <= 1 ? 6 : 0,
      period: 30,
    },
  };
}
