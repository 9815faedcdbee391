import { removeWhiteSpace } from './text-rules';

/** RFC 4648 Base32; a letter's value is its position here. */
const base32Alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';

export const setupKeyMessages = {
  missing: 'Enter a Base32 authenticator setup key.',
  alphabet: 'Use a valid Base32 setup key (letters A–Z and digits 2–7).',
  length: 'Use a valid Base32 setup key between 16 and 128 characters.',
  paddingBits: 'The setup key has invalid Base32 padding bits. Check the full key.',
  padding: 'The setup key has invalid Base32 padding.',
} as const;

// At most six "=" can ever be needed to complete a group of eight letters.
const writtenKeyShape = /^[A-Z2-7]+={0,6}$/;
const minKeyLength = 16;
const maxKeyLength = 128;
// A whole number of bytes never leaves 1, 3 or 6 letters in the last group of eight.
const possibleRemainders = new Set([0, 2, 4, 5, 7]);

/**
 * The setup key as the vault service stores it: upper-case Base32 letters
 * without separators or padding. Throws an Error with the user-facing reason
 * when the text cannot be the Base32 encoding of whole bytes.
 */
export function normalizeSetupKey(text: string): string {
  if (text === '') throw new Error(setupKeyMessages.missing);

  // Full case mapping, so that a typed sharp s or dotless i still reads as letters.
  // Removing white space everywhere also trims it.
  const written = removeWhiteSpace(text.toUpperCase()).replaceAll('-', '');
  if (!writtenKeyShape.test(written)) throw new Error(setupKeyMessages.alphabet);

  const key = written.replace(/=+$/, '');
  const paddingLength = written.length - key.length;
  const remainder = key.length % 8;
  if (
    key.length < minKeyLength ||
    key.length > maxKeyLength ||
    !possibleRemainders.has(remainder)
  ) {
    throw new Error(setupKeyMessages.length);
  }

  // The last letter's low bits lie past the final byte; an encoder leaves them zero.
  if (remainder !== 0) {
    const unusedBits = (key.length * 5) % 8;
    const lastValue = base32Alphabet.indexOf(key.charAt(key.length - 1));
    if ((lastValue & ((1 << unusedBits) - 1)) !== 0) {
      throw new Error(setupKeyMessages.paddingBits);
    }
  }

  // Padding is optional, but when written it must complete the last group exactly.
  const completingPadding = (8 - remainder) % 8;
  if (paddingLength !== 0 && paddingLength !== completingPadding) {
    throw new Error(setupKeyMessages.padding);
  }
  return key;
}
