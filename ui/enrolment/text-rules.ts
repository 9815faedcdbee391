// White space as the enrolment rules count it: the listed separators and every
// Unicode space separator (Zs). Spelt out rather than left to String#trim so the
// set cannot drift with an engine's idea of white space.
const whiteSpaceClass = String.raw`[\t\n\v\f\r \u00a0\ufeff\u2028\u2029\p{Zs}]`;
const whiteSpaceUnit = new RegExp(`^${whiteSpaceClass}$`, 'u');
const anyWhiteSpace = new RegExp(whiteSpaceClass, 'gu');
// eslint-disable-next-line no-control-regex -- control characters are what it looks for
const controlCharacter = /[\u0000-\u001f\u007f]/;

/** The text without white space at either end. */
export function trimWhiteSpace(text: string): string {
  // A scan from each end, as an anchored "\s+$" pattern backtracks quadratically
  // on long runs of inner white space. Every white space character is one UTF-16 unit.
  let start = 0;
  let end = text.length;
  while (start < end && whiteSpaceUnit.test(text.charAt(start))) start += 1;
  while (end > start && whiteSpaceUnit.test(text.charAt(end - 1))) end -= 1;
  return text.slice(start, end);
}

/** The text with every white space character removed, wherever it stands. */
export function removeWhiteSpace(text: string): string {
  return text.replace(anyWhiteSpace, '');
}

/** Whether the text holds a C0 control character or DEL. */
export function hasControlCharacter(text: string): boolean {
  return controlCharacter.test(text);
}
