const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';

/**
 * RFC 4648 Base32 of the bytes, upper case and unpadded, the form the vault
 * service stores; exports that carry raw key bytes are written this way.
 */
export function base32Encode(bytes: Uint8Array): string {
  let letters = '';
  let buffer = 0;
  let bits = 0;
  for (const byte of bytes) {
    buffer = ((buffer << 8) | byte) & 0xfff;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      letters += alphabet.charAt((buffer >> bits) & 31);
    }
  }
  return bits > 0 ? letters + alphabet.charAt((buffer << (5 - bits)) & 31) : letters;
}
