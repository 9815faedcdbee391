import { trimWhiteSpace } from '../text-rules';

const prefix = /^otpauth-migration:\/\/offline\?/i;

/** Whether a QR payload is meant as a transfer code, readable or not. */
export function isTransferUri(text: string): boolean {
  return prefix.test(trimWhiteSpace(text));
}
