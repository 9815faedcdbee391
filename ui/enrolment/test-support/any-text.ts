import fc from 'fast-check';

/**
 * Any UTF-16 text, lone surrogates included, with a bias towards the characters
 * the enrolment rules single out: separators, controls, case-mapped letters.
 */
export function anyText(pieces: readonly string[] = []): fc.Arbitrary<string> {
  const special = [
    ...pieces,
    ' ',
    '\t',
    '\n',
    '\r',
    '\u000b',
    '\u00a0',
    '\u3000',
    '\ufeff',
    '\u2028',
    '\u180e',
    '\u200b',
    '\u0085',
    '\u0000',
    '\u007f',
    '-',
    '–',
    '=',
    'ß',
    'ı',
    'ſ',
    '\ud800',
  ];
  return fc.string({
    unit: fc.oneof(
      fc.constantFrom(...special),
      fc.string({ unit: 'binary', minLength: 1, maxLength: 1 }),
      fc.integer({ min: 0, max: 0xffff }).map((unit) => String.fromCharCode(unit)),
    ),
    maxLength: 200,
  });
}
