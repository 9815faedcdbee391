import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { otpauthMessages as messages, parseOtpauthUri } from './otpauth';
import { setupKeyMessages } from './setup-key';
import { anyText } from './test-support/any-text';
import { base32Encode } from './test-support/base32';
import { refusalOf } from './test-support/refusal';
import { hasControlCharacter, trimWhiteSpace } from './text-rules';

const key = 'JBSWY3DPEHPK3PXP';
const setup = `otpauth://totp/Acme:alice@example.com?secret=${key}&issuer=Acme`;
const acme = { name: 'Acme', login: 'alice@example.com', secret: key };

describe('parseOtpauthUri reads', () => {
  it('a complete setup into a draft for the Work collection, fields in request order', () => {
    expect(JSON.stringify(parseOtpauthUri(setup))).toBe(
      '{"name":"Acme","login":"alice@example.com","secret":"JBSWY3DPEHPK3PXP","category":"Work",' +
        '"type":"totp","algorithm":"SHA1","digits":6,"period":30}',
    );
  });

  it.each([
    ['scheme and host in upper case', setup.replace('otpauth://totp', 'OTPAUTH://TOTP'), acme],
    ['scheme and host in mixed case', setup.replace('otpauth://totp', 'OtpAuth://tOtP'), acme],
    ['white space around the payload', `\u3000\n ${setup}\u00a0\t`, acme],
    ['a raw line feed, dropped by the URL parser', setup.replace('Acme:', 'Ac\nme:'), acme],
    ['a bare "#", an empty fragment', `${setup}#`, acme],
    ['an empty port', setup.replace('totp/', 'totp:/'), acme],
    ['an empty user name', setup.replace('//totp', '//@totp'), acme],
    ['the code settings spelt out', `${setup}&algorithm=SHA1&digits=6&period=30`, acme],
    ['the algorithm in lower case', `${setup}&algorithm=sha1`, acme],
    ['the label issuer alone', `otpauth://totp/Acme:alice@example.com?secret=${key}`, acme],
    [
      'the parameter issuer alone',
      `otpauth://totp/alice@example.com?secret=${key}&issuer=Acme`,
      acme,
    ],
    [
      'white space around label pieces and issuer',
      `otpauth://totp/%20Acme%20:%20alice@example.com%C2%A0?secret=${key}&issuer=+Acme+`,
      acme,
    ],
    [
      'escapes in label and parameters',
      'otpauth://totp/Acme%20Corp%3Aal%C3%AFce?secret=jbsw%20y3dp-ehpk3pxp&issuer=Acme%20Corp',
      { name: 'Acme Corp', login: 'alïce', secret: key },
    ],
    [
      'raw spaces and non-ASCII, escaped by the URL parser',
      `otpauth://totp/Acme Corp:alïce?secret=${key}&issuer=Acme Corp`,
      { name: 'Acme Corp', login: 'alïce', secret: key },
    ],
    [
      'a plus sign in the query as a space',
      'otpauth://totp/Acme%20Co:alice?secret=JBSW+Y3DP+EHPK+3PXP&issuer=Acme+Co',
      { name: 'Acme Co', login: 'alice', secret: key },
    ],
    [
      'a secret in lower case with padding',
      'otpauth://totp/Acme:alice?secret=jbswy3dpehpk3pxpjbswy3dpea%3D%3D%3D%3D%3D%3D',
      { name: 'Acme', login: 'alice', secret: `${key}JBSWY3DPEA` },
    ],
    [
      'a parameter name escaped',
      `otpauth://totp/Acme:alice?%73ecret=${key}`,
      { ...acme, login: 'alice' },
    ],
    [
      'no label and no issuer',
      `otpauth://totp?secret=${key}`,
      { name: '', login: '', secret: key },
    ],
    ['an empty label', `otpauth://totp/?secret=${key}`, { name: '', login: '', secret: key }],
    ['no secret', 'otpauth://totp/Acme:alice', { name: 'Acme', login: 'alice', secret: '' }],
    [
      'an empty secret',
      'otpauth://totp/Acme:alice?secret=',
      { name: 'Acme', login: 'alice', secret: '' },
    ],
    [
      'a secret without "="',
      'otpauth://totp/Acme:alice?secret',
      { name: 'Acme', login: 'alice', secret: '' },
    ],
    [
      'issuer, colon, nothing',
      `otpauth://totp/Acme:?secret=${key}`,
      { name: 'Acme', login: '', secret: key },
    ],
    [
      'a bare query and empty pairs',
      `otpauth://totp/Acme:alice?&&secret=${key}&`,
      { ...acme, login: 'alice' },
    ],
    [
      'a name of 60 and a login of 255 characters',
      `otpauth://totp/${'l'.repeat(255)}?issuer=${'n'.repeat(60)}`,
      { name: 'n'.repeat(60), login: 'l'.repeat(255), secret: '' },
    ],
    [
      'lengths in UTF-16 units',
      `otpauth://totp/${'😀'.repeat(127)}?issuer=${'😀'.repeat(30)}`,
      { name: '😀'.repeat(30), login: '😀'.repeat(127), secret: '' },
    ],
    ['4096 characters before trimming', setup.padEnd(4096, ' '), acme],
  ])('%s', (_, payload, fields) => {
    expect(parseOtpauthUri(payload)).toEqual({
      ...fields,
      category: 'Work',
      type: 'totp',
      algorithm: 'SHA1',
      digits: 6,
      period: 30,
    });
  });
});

describe('parseOtpauthUri refuses', () => {
  it.each([
    ['4097 characters, even around a valid setup', setup.padEnd(4097, ' ')],
    ['empty text', ''],
    ['a web address', 'https://totp/Acme:alice?secret=' + key],
    ['one slash', 'otpauth:/totp/Acme:alice'],
    ['no slashes', 'otpauth:totp/Acme:alice'],
    ['the migration scheme', 'otpauth-migration://offline?data=abc'],
    ['a line feed inside the scheme', 'otpauth\n://totp/Acme:alice'],
    ['a host the URL parser refuses', 'otpauth://to tp/Acme:alice'],
    ['a stray "%" in the label', 'otpauth://totp/100%25%:alice'],
    ['a malformed escape in the label', 'otpauth://totp/Acme%zz:alice'],
    ['a cut-off UTF-8 sequence in the label', 'otpauth://totp/Acme%E2%82:alice'],
    ['an overlong UTF-8 sequence in the label', 'otpauth://totp/Acme%C0%AE:alice'],
    ['an escaped surrogate in the label', 'otpauth://totp/Acme%ED%A0%80:alice'],
    ['a user name before the host', setup.replace('//totp', '//alice@totp')],
    ['a password before the host', setup.replace('//totp', '//:pw@totp')],
    ['a port', setup.replace('totp/', 'totp:8080/')],
    ['a port 0', setup.replace('totp/', 'totp:0/')],
    ['a fragment', `${setup}#top`],
    ['a user name on an HOTP setup', 'otpauth://alice@hotp/Acme?secret=' + key],
    ['an escaped line feed in the label', 'otpauth://totp/Acme:ali%0Ace'],
    ['an escaped NUL in the label', 'otpauth://totp/Acme:ali%00ce'],
    ['an escaped tab that trimming would remove', 'otpauth://totp/Acme:alice%09'],
    ['an escaped DEL in the label', 'otpauth://totp/Acme:ali%7Fce'],
    ['a raw control character in the label', 'otpauth://totp/Acme:ali\u0001ce'],
    ['an empty host', `otpauth:///Acme:alice?secret=${key}`],
    ['another host', `otpauth://totpx/Acme:alice?secret=${key}`],
    ['a stray "%" in the query', `${setup}%`],
    ['a malformed escape in the query', `otpauth://totp/Acme:alice?issuer=Acme%zz`],
    ['invalid UTF-8 in the query', `otpauth://totp/Acme:alice?issuer=Acme%FF`],
    ['"%" before a plus sign in the query', `otpauth://totp/Acme:alice?issuer=Acme%+`],
    ['a label with two colons', `otpauth://totp/Acme:Team:alice?secret=${key}`],
    ['an issuer parameter of 61 characters', `otpauth://totp/alice?issuer=${'n'.repeat(61)}`],
    ['a label issuer of 61 characters', `otpauth://totp/${'n'.repeat(61)}:alice`],
    ['a login of 256 characters', `otpauth://totp/Acme:${'l'.repeat(256)}`],
    ['an issuer parameter with a colon', 'otpauth://totp/alice?issuer=Acme:Team'],
    ['an issuer parameter with a line feed', 'otpauth://totp/alice?issuer=Ac%0Ame'],
  ])('%s as not a setup', (_, payload) => {
    expect(refusalOf(() => parseOtpauthUri(payload))).toBe(messages.notSetup);
  });

  it.each([
    ['a counter-based setup', `otpauth://hotp/Acme:alice?secret=${key}&counter=0`, messages.hotp],
    [
      'a counter-based setup in upper case',
      `OTPAUTH://HOTP/Acme:alice?secret=${key}`,
      messages.hotp,
    ],
    [
      'an image parameter',
      `${setup}&image=https%3A%2F%2Facme.example%2Flogo.png`,
      messages.unsupportedParameters,
    ],
    ['a counter parameter', `${setup}&counter=0`, messages.unsupportedParameters],
    ['the secret twice', `${setup}&secret=${key}`, messages.unsupportedParameters],
    [
      'an empty issuer twice',
      `${setup.replace('&issuer=Acme', '')}&issuer&issuer`,
      messages.unsupportedParameters,
    ],
    [
      'a known name in another case',
      setup.replace('secret=', 'Secret='),
      messages.unsupportedParameters,
    ],
    ['a pair without a name', `${setup}&=x`, messages.unsupportedParameters],
    [
      'an unknown name before bad settings',
      `${setup}&image=x&digits=8`,
      messages.unsupportedParameters,
    ],
    ['SHA-256', `${setup}&algorithm=SHA256`, messages.unsupportedCodeSettings],
    ['digits written 06', `${setup}&digits=06`, messages.unsupportedCodeSettings],
    ['eight digits', `${setup}&digits=8`, messages.unsupportedCodeSettings],
    ['a 60-second period', `${setup}&period=60`, messages.unsupportedCodeSettings],
    ['an empty algorithm', `${setup}&algorithm=`, messages.unsupportedCodeSettings],
    ['empty digits', `${setup}&digits`, messages.unsupportedCodeSettings],
    ['an empty period', `${setup}&period=`, messages.unsupportedCodeSettings],
    ['a period with a space', `${setup}&period=30+`, messages.unsupportedCodeSettings],
    [
      'bad settings before a malformed escape',
      'otpauth://totp/Acme:alice?digits=8&issuer=%zz',
      messages.unsupportedCodeSettings,
    ],
    ['issuers that differ', 'otpauth://totp/Acme:alice?issuer=Globex', messages.issuerMismatch],
    [
      'issuers that differ in case',
      'otpauth://totp/Acme:alice?issuer=acme',
      messages.issuerMismatch,
    ],
    // The path keeps "+" while the query reads it as a space.
    [
      'issuers both written with a plus sign',
      'otpauth://totp/Acme+Co:alice?issuer=Acme+Co',
      messages.issuerMismatch,
    ],
    [
      'issuers that differ before a bad secret',
      'otpauth://totp/Acme:alice?issuer=Globex&secret=0',
      messages.issuerMismatch,
    ],
    [
      'a secret with a 1',
      'otpauth://totp/Acme:alice?secret=JBSWY3DPEHPK3PX1',
      setupKeyMessages.alphabet,
    ],
    ['a short secret', 'otpauth://totp/Acme:alice?secret=JBSWY3DP', setupKeyMessages.length],
    ['a secret of spaces', 'otpauth://totp/Acme:alice?secret=+++', setupKeyMessages.alphabet],
    [
      'a secret with wrong padding',
      `otpauth://totp/Acme:alice?secret=${key}%3D`,
      setupKeyMessages.padding,
    ],
  ])('%s', (_, payload, message) => {
    expect(refusalOf(() => parseOtpauthUri(payload))).toBe(message);
  });
});

describe('parseOtpauthUri on generated input', () => {
  const labelText = (maxLength: number) =>
    fc
      .string({ unit: 'grapheme', minLength: 1, maxLength })
      .map(trimWhiteSpace)
      .filter(
        (text) =>
          text !== '' &&
          text.length <= maxLength &&
          !text.includes(':') &&
          !hasControlCharacter(text),
      );

  it('reads back the issuer, login and secret it was written with', () => {
    const setupFields = fc.record({
      issuer: labelText(60),
      login: labelText(255),
      bytes: fc.uint8Array({ minLength: 10, maxLength: 80 }),
    });
    fc.assert(
      fc.property(setupFields, ({ issuer, login, bytes }) => {
        const secret = base32Encode(bytes);
        const label = `${encodeURIComponent(issuer)}:${encodeURIComponent(login)}`;
        const payload = `otpauth://totp/${label}?secret=${secret}&issuer=${encodeURIComponent(issuer)}`;
        expect(parseOtpauthUri(payload)).toMatchObject({ name: issuer, login, secret });
      }),
    );
  });

  it('returns only drafts within the limits, and refuses only with its own messages', () => {
    const known = [...Object.values(messages), ...Object.values(setupKeyMessages)] as string[];
    const starts = [
      'otpauth://totp/',
      'OTPAUTH://TOTP',
      'otpauth://hotp/',
      'otpauth://totp/Acme:a?',
    ];
    const pieces = ['/', ':', '?', '&', '=', '#', '@', '%', '%2', '%41', '%3A', '%FF', '%0A', '+'];
    const words = ['secret=', 'issuer=', key, 'algorithm=sha1', 'digits=6', 'period=30', 'image='];
    const payload = fc.oneof(
      anyText([...starts, ...pieces, ...words]),
      fc
        .tuple(fc.constantFrom(...starts), anyText([...pieces, ...words]))
        .map(([start, rest]) => start + rest),
    );
    fc.assert(
      fc.property(payload, (text) => {
        const refusal = refusalOf(() => parseOtpauthUri(text));
        if (refusal !== undefined) {
          expect(known).toContain(refusal);
          return;
        }
        const draft = parseOtpauthUri(text);
        expect(draft.name.length).toBeLessThanOrEqual(60);
        expect(draft.name).not.toContain(':');
        expect(hasControlCharacter(draft.name)).toBe(false);
        expect(draft.login.length).toBeLessThanOrEqual(255);
        expect(hasControlCharacter(draft.login)).toBe(false);
        expect(draft.secret).toMatch(/^([A-Z2-7]{16,128})?$/);
        expect(draft.category).toBe('Work');
      }),
      { numRuns: 500 },
    );
  });
});
