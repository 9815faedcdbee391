import { importMessages, refuse } from './import-messages';

/** The password's UTF-8 bytes, or the refusal asking for it when none was given. */
export function passwordBytes(password: string | undefined): Uint8Array<ArrayBuffer> {
  if (password === undefined || password === '') refuse(importMessages.passwordNeeded);
  return new TextEncoder().encode(password);
}

/** The decrypted bytes read as UTF-8 JSON; anything else means the file is damaged. */
export function parseDecryptedJson(bytes: Uint8Array): unknown {
  try {
    return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  } catch {
    return refuse(importMessages.damaged);
  }
}
