import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { manualEntryMessages as messages, validateManualEntry } from './manual-entry';
import { setupKeyMessages } from './setup-key';
import { anyText } from './test-support/any-text';
import { refusalOf } from './test-support/refusal';

const key = 'JBSWY3DPEHPK3PXP';
const form = { name: 'GitHub', login: 'alice@example.com', secret: key, category: 'Work' };

describe('validateManualEntry', () => {
  it('builds a complete draft, fields in request order', () => {
    expect(JSON.stringify(validateManualEntry({ ...form, category: 'Personal' }))).toBe(
      '{"name":"GitHub","login":"alice@example.com","secret":"JBSWY3DPEHPK3PXP",' +
        '"category":"Personal","type":"totp","algorithm":"SHA1","digits":6,"period":30}',
    );
  });

  it.each([
    ['trims the name and login', { name: ' GitHub\u3000', login: '\talice@example.com\n' }, {}],
    [
      'sends a key typed in lower case with spaces in upper case without them',
      { secret: 'jbsw y3dp ehpk 3pxp' },
      {},
    ],
    ['keeps Work', { category: 'Work' }, {}],
    ['keeps Personal', { category: 'Personal' }, { category: 'Personal' }],
    ['files "personal" in lower case under Work', { category: 'personal' }, {}],
    ['files " Personal" under Work', { category: ' Personal' }, {}],
    ['files an empty category under Work', { category: '' }, {}],
    ['takes a name of 60', { name: 'n'.repeat(60) }, { name: 'n'.repeat(60) }],
    ['counts a name in UTF-16 units', { name: '😀'.repeat(30) }, { name: '😀'.repeat(30) }],
    ['takes a login of 255', { login: 'l'.repeat(255) }, { login: 'l'.repeat(255) }],
    ['counts length after trimming', { name: ` ${'n'.repeat(60)} ` }, { name: 'n'.repeat(60) }],
    ['keeps a colon in the name', { name: 'Acme: Team' }, { name: 'Acme: Team' }],
  ])('%s', (_, values, expected) => {
    expect(validateManualEntry({ ...form, ...values })).toMatchObject({
      name: 'GitHub',
      login: 'alice@example.com',
      secret: key,
      category: 'Work',
      ...expected,
    });
  });

  it.each([
    ['an empty name', { name: '' }, messages.name],
    ['a name of only spaces', { name: '   ' }, messages.name],
    ['a name of only no-break and ideographic spaces', { name: '\u00a0\u3000' }, messages.name],
    ['a name of 61', { name: 'n'.repeat(61) }, messages.name],
    ['a name of 31 emoji, 62 units', { name: '😀'.repeat(31) }, messages.name],
    ['an empty login', { login: '' }, messages.login],
    ['a login of only white space', { login: '\u2028 \t' }, messages.login],
    ['a login of 256', { login: 'l'.repeat(256) }, messages.login],
    ['no setup key', { secret: '' }, setupKeyMessages.missing],
    ['a malformed key', { secret: 'JBSWY3DPEHPK3PX1' }, setupKeyMessages.alphabet],
    ['a short key', { secret: 'JBSWY3DP' }, setupKeyMessages.length],
    ['a bad name before a bad login', { name: '', login: '' }, messages.name],
    ['a bad login before a bad key', { login: '', secret: '' }, messages.login],
  ])('refuses %s', (_, values, message) => {
    expect(refusalOf(() => validateManualEntry({ ...form, ...values }))).toBe(message);
  });

  it('returns only complete drafts, and refuses only with known messages', () => {
    const known = [...Object.values(messages), ...Object.values(setupKeyMessages)] as string[];
    const field = fc.oneof(
      anyText(),
      fc.constantFrom('GitHub', key, 'jbsw y3dp ehpk 3pxp', 'Personal'),
    );
    const values = fc.record({ name: field, login: field, secret: field, category: field });
    fc.assert(
      fc.property(values, (entry) => {
        const refusal = refusalOf(() => validateManualEntry(entry));
        if (refusal !== undefined) {
          expect(known).toContain(refusal);
          return;
        }
        const draft = validateManualEntry(entry);
        expect(draft.name.length).toBeGreaterThan(0);
        expect(draft.name.length).toBeLessThanOrEqual(60);
        expect(draft.login.length).toBeGreaterThan(0);
        expect(draft.login.length).toBeLessThanOrEqual(255);
        expect(draft.secret).toMatch(/^[A-Z2-7]{16,128}$/);
        expect(draft.category).toBe(entry.category === 'Personal' ? 'Personal' : 'Work');
      }),
      { numRuns: 500 },
    );
  });
});
