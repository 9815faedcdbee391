// AES-256-GCM through WebCrypto, present in Node and in the web view alike.
// The ciphertext carries its 16-byte tag at the end, as WebCrypto writes it.

const subtle = () => globalThis.crypto.subtle;

async function importKey(key: Uint8Array<ArrayBuffer>, usage: KeyUsage): Promise<CryptoKey> {
  return subtle().importKey('raw', key, 'AES-GCM', false, [usage]);
}

export async function sealAesGcm(
  key: Uint8Array<ArrayBuffer>,
  iv: Uint8Array<ArrayBuffer>,
  plaintext: Uint8Array<ArrayBuffer>,
): Promise<Uint8Array<ArrayBuffer>> {
  const sealed = await subtle().encrypt(
    { name: 'AES-GCM', iv },
    await importKey(key, 'encrypt'),
    plaintext,
  );
  return new Uint8Array(sealed);
}

/**
 * The plaintext, or undefined when the tag does not match: GCM cannot tell a
 * wrong key from altered bytes, so the caller names the likelier cause.
 */
export async function openAesGcm(
  key: Uint8Array<ArrayBuffer>,
  iv: Uint8Array<ArrayBuffer>,
  sealed: Uint8Array<ArrayBuffer>,
): Promise<Uint8Array<ArrayBuffer> | undefined> {
  const cryptoKey = await importKey(key, 'decrypt');
  try {
    return new Uint8Array(await subtle().decrypt({ name: 'AES-GCM', iv }, cryptoKey, sealed));
  } catch {
    return undefined;
  }
}

/** The bytes joined, for a format that keeps the tag apart from the ciphertext. */
export function joinBytes(...parts: readonly Uint8Array[]): Uint8Array<ArrayBuffer> {
  const joined = new Uint8Array(parts.reduce((length, part) => length + part.length, 0));
  let offset = 0;
  for (const part of parts) {
    joined.set(part, offset);
    offset += part.length;
  }
  return joined;
}
