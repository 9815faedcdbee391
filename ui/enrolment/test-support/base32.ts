// An independent RFC 4648 Base32 codec, so tests can check keys against the bytes they encode.
const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';

/** Upper-case Base32 without padding; the last letter's unused bits are zero. */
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

/** The whole bytes of upper-case Base32 without padding; leftover bits are dropped. */
export function base32Decode(letters: string): Uint8Array {
  const bytes: number[] = [];
  let buffer = 0;
  let bits = 0;
  for (const letter of letters) {
    buffer = ((buffer << 5) | alphabet.indexOf(letter)) & 0xfff;
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      bytes.push((buffer >> bits) & 0xff);
    }
  }
  return Uint8Array.from(bytes);
}

/** The "=" that complete the last group of eight letters. */
export function base32Padding(letters: string): string {
  return '='.repeat((8 - (letters.length % 8)) % 8);
}
