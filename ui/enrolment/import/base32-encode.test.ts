import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { normalizeSetupKey } from '../setup-key';
import { base32Decode, base32Encode as referenceEncode } from '../test-support/base32';
import { base32Encode } from './base32-encode';

describe('base32Encode', () => {
  it.each([
    ['', ''],
    ['f', 'MY'],
    ['fo', 'MZXQ'],
    ['foo', 'MZXW6'],
    ['foob', 'MZXW6YQ'],
    ['fooba', 'MZXW6YTB'],
    ['foobar', 'MZXW6YTBOI'],
  ])('writes the RFC 4648 vector "%s" as %s, unpadded', (text, letters) => {
    expect(base32Encode(new TextEncoder().encode(text))).toBe(letters);
  });

  it('agrees with the independent codec and writes keys the setup-key rules accept', () => {
    fc.assert(
      fc.property(fc.uint8Array({ minLength: 10, maxLength: 80 }), (bytes) => {
        const letters = base32Encode(bytes);
        expect(letters).toBe(referenceEncode(bytes));
        expect(base32Decode(letters)).toEqual(bytes);
        expect(normalizeSetupKey(letters)).toBe(letters);
      }),
    );
  });
});
