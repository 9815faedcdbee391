import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { normalizeSetupKey, setupKeyMessages as messages } from './setup-key';
import { anyText } from './test-support/any-text';
import { base32Decode, base32Encode, base32Padding } from './test-support/base32';
import { refusalOf } from './test-support/refusal';

const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
const sample = 'JBSWY3DPEHPK3PXP';
const letters = (count: number, last = 'A') => 'A'.repeat(count - 1) + last;

describe('normalizeSetupKey accepts', () => {
  it.each([
    ['lower case in groups of four, spaces and hyphens', 'jbsw y3dp-ehpk 3pxp', sample],
    ['the normalised form unchanged', sample, sample],
    [
      'white space around it',
      '\t\n\u000b\f\r \u00a0\ufeff' + sample + '\u2028\u2029\u3000',
      sample,
    ],
    ['space separators inside', 'JBSW\u1680Y3DP\u2007EHPK\u202f3PXP\u205f', sample],
    ['hyphens anywhere', '-JBSW--Y3DPEHPK3PXP-', sample],
    ['a sharp s as two letters', 'aaaaaaaaaaaaaaß', 'AAAAAAAAAAAAAASS'],
    ['a dotless i as I', 'ı'.repeat(16), 'I'.repeat(16)],
    [
      'a long s as S and a ligature as two letters',
      'ſ' + 'ﬀ' + 'a'.repeat(13),
      'SFF' + 'A'.repeat(13),
    ],
    ['16 letters', letters(16), letters(16)],
    ['18 letters', letters(18), letters(18)],
    ['20 letters', letters(20), letters(20)],
    ['21 letters', letters(21), letters(21)],
    ['23 letters', letters(23), letters(23)],
    ['128 letters', letters(128), letters(128)],
    ['26 letters ending in A', letters(26), letters(26)],
    ['26 letters with six "="', letters(26) + '======', letters(26)],
    ['20 letters with four "="', letters(20) + '====', letters(20)],
    ['21 letters with three "="', letters(21) + '===', letters(21)],
    ['23 letters with one "="', letters(23) + '=', letters(23)],
    [
      'padding after separators',
      'jbsw y3dp ehpk 3pxp jbsw y3dp ea = = = = = =',
      sample + 'JBSWY3DPEA',
    ],
  ])('%s', (_, text, key) => {
    expect(normalizeSetupKey(text)).toBe(key);
  });

  // The letters whose unused low bits are zero: a shorter list the more bits go unused.
  it.each([
    [26, 'AEIMQUY4'],
    [20, 'AQ'],
    [21, 'ACEGIKMOQSUWY246'],
    [23, 'AIQY'],
    [16, alphabet],
  ])('after %i letters, only %s to end the key', (count, allowed) => {
    const accepted = [...alphabet].filter(
      (last) => refusalOf(() => normalizeSetupKey(letters(count, last))) === undefined,
    );
    expect(accepted.join('')).toBe(allowed);
  });
});

describe('normalizeSetupKey refuses', () => {
  it.each([
    ['no text', '', messages.missing],
    ['only white space', ' \t\u3000 ', messages.alphabet],
    ['only hyphens', '--', messages.alphabet],
    ['only padding', '========', messages.alphabet],
    ...['0', '1', '8', '9'].map((digit) => [
      `a ${digit}`,
      sample.slice(1) + digit,
      messages.alphabet,
    ]),
    ['en dashes as separators', 'JBSW–Y3DP–EHPK–3PXP', messages.alphabet],
    ['"=" between letters', 'JBSWY3DP=EHPK3PXP', messages.alphabet],
    ['seven "="', sample + '='.repeat(7), messages.alphabet],
    ['eight "="', sample + '='.repeat(8), messages.alphabet],
    // Not white space: a Mongolian vowel separator (no longer Zs), a zero-width space, NEL.
    ['U+180E inside', 'JBSW\u180eY3DPEHPK3PXP', messages.alphabet],
    ['U+200B inside', 'JBSW\u200bY3DPEHPK3PXP', messages.alphabet],
    ['U+0085 inside', 'JBSW\u0085Y3DPEHPK3PXP', messages.alphabet],
    ['an underscore separator', 'JBSW_Y3DP_EHPK_3PXP', messages.alphabet],
    ['full-width letters', 'ＪＢＳＷＹ３ＤＰＥＨＰＫ３ＰＸＰ', messages.alphabet],
    ['15 letters', letters(15), messages.length],
    ['129 letters', letters(129), messages.length],
    ['17 letters', letters(17), messages.length],
    ['19 letters', letters(19), messages.length],
    ['22 letters', letters(22), messages.length],
    ['15 letters with one "="', letters(15) + '=', messages.length],
    ['26 letters ending in B', letters(26, 'B'), messages.paddingBits],
    ['26 letters with four "="', letters(26) + '====', messages.padding],
    ['26 letters with one "="', letters(26) + '=', messages.padding],
    ...[1, 2, 3, 4, 5, 6].map((count) => [
      `16 letters with ${count} "="`,
      sample + '='.repeat(count),
      messages.padding,
    ]),
    ['20 letters with six "="', letters(20) + '======', messages.padding],
    ['23 letters with two "="', letters(23) + '==', messages.padding],
  ])('%s', (_, text, message) => {
    expect(refusalOf(() => normalizeSetupKey(text))).toBe(message);
  });

  it.each([
    ['length before padding bits', letters(17, 'B'), messages.length],
    ['padding bits before padding', letters(26, 'B') + '====', messages.paddingBits],
  ])('checks %s', (_, text, message) => {
    expect(refusalOf(() => normalizeSetupKey(text))).toBe(message);
  });
});

describe('normalizeSetupKey on generated input', () => {
  it('reads the Base32 of 10 to 80 bytes however it is written, and keeps what it returns', () => {
    const writing = fc.record({
      bytes: fc.uint8Array({ minLength: 10, maxLength: 80 }),
      lowerCase: fc.array(fc.boolean(), { maxLength: 128 }),
      separators: fc.array(fc.constantFrom('', '', ' ', '-', '\u00a0', '\t', '\u2009'), {
        maxLength: 128,
      }),
      padded: fc.boolean(),
    });
    fc.assert(
      fc.property(writing, ({ bytes, lowerCase, separators, padded }) => {
        const key = base32Encode(bytes);
        const written = [...key]
          .map(
            (letter, at) =>
              (lowerCase[at] ? letter.toLowerCase() : letter) + (separators[at] ?? ''),
          )
          .join('');
        const normalised = normalizeSetupKey(written + (padded ? base32Padding(key) : ''));
        expect(normalised).toBe(key);
        expect(base32Decode(normalised)).toEqual(bytes);
        expect(normalizeSetupKey(normalised)).toBe(normalised);
      }),
    );
  });

  it('accepts letters exactly when they are the Base32 of whole bytes, 16 to 128 long', () => {
    const candidate = fc.record({
      key: fc.stringMatching(/^[A-Z2-7]{14,130}$/),
      padding: fc.oneof(fc.constant(0), fc.nat({ max: 7 })),
    });
    fc.assert(
      fc.property(candidate, ({ key, padding }) => {
        const canonical = base32Encode(base32Decode(key)) === key;
        const padded = padding === 0 || '='.repeat(padding) === base32Padding(key);
        const valid = canonical && key.length >= 16 && key.length <= 128 && padded;
        const refusal = refusalOf(() => normalizeSetupKey(key + '='.repeat(padding)));
        expect(refusal === undefined).toBe(valid);
      }),
      { numRuns: 1000 },
    );
  });

  it('refuses any other text only with its own messages', () => {
    const known = Object.values(messages) as string[];
    fc.assert(
      fc.property(anyText([...alphabet, ...alphabet.toLowerCase()]), (text) => {
        const refusal = refusalOf(() => normalizeSetupKey(text));
        if (refusal !== undefined) expect(known).toContain(refusal);
      }),
    );
  });
});
