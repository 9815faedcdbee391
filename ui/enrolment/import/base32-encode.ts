const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';

/**
 * RFC 4648 Base32 of the bytes, upper case and unpadded, the form the vault
 * service stores; transfer QR codes carry raw key bytes and are written this way.
 */
export function base32Encode(bytes: Uint8Array): string {
  let letters = '';
  // Each letter is the next five bits from the most significant end; past the
  // last byte the bits read as zero, as the encoding requires.
  for (let bit = 0; bit < bytes.length * 8; bit += 5) {
    const index = bit >> 3;
    const pair = ((bytes[index] ?? 0) << 8) | (bytes[index + 1] ?? 0);
    letters += alphabet.charAt((pair >> (11 - (bit & 7))) & 31);
  }
  return letters;
}
