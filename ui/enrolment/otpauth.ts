import {
  createAuthenticatorDraft,
  maxLoginLength,
  maxNameLength,
  type AuthenticatorDraft,
} from './authenticator-draft';
import { normalizeSetupKey } from './setup-key';
import { hasControlCharacter, trimWhiteSpace } from './text-rules';

export const otpauthMessages = {
  notSetup:
    'This is not a valid authenticator QR code. Scan an otpauth setup QR or enter its key manually.',
  hotp: 'Counter-based HOTP is not supported. Use a TOTP authenticator setup.',
  unsupportedParameters: 'This QR contains unsupported or duplicate authenticator settings.',
  unsupportedCodeSettings:
    'This setup uses unsupported code settings. Mossgate supports SHA-1, 6-digit codes that refresh every 30 seconds.',
  issuerMismatch:
    'The QR service names disagree. Use the original setup QR or enter the details manually.',
} as const;

/** Longest QR payload read, in UTF-16 code units, before trimming. */
const maxPayloadLength = 4096;
const schemePrefix = /^otpauth:\/\//i;
const knownParameters = new Set(['secret', 'issuer', 'algorithm', 'digits', 'period']);

/**
 * The authenticator described by the text of a setup QR code (an otpauth URI,
 * read by the WHATWG URL Standard). The draft may lack a name, login or secret
 * for the review form to ask for; its category is always "Work". Throws an Error
 * with the user-facing reason when the payload is not a TOTP setup the vault
 * service can run.
 */
export function parseOtpauthUri(text: string): AuthenticatorDraft {
  if (text.length > maxPayloadLength) notSetup();
  const payload = trimWhiteSpace(text);
  if (!schemePrefix.test(payload)) notSetup();

  const url = URL.parse(payload) ?? notSetup();
  const label = percentDecodeStrictly(url.pathname.slice(1)) ?? notSetup();
  // An empty fragment, a bare "#", reads as "" like an absent one: neither carries anything.
  if (url.username || url.password || url.port || url.hash || hasControlCharacter(label)) {
    notSetup();
  }

  // "otpauth" is not a special scheme, so the parser keeps the host's case as written.
  const kind = url.hostname.toLowerCase();
  if (kind === 'hotp') throw new Error(otpauthMessages.hotp);
  if (kind !== 'totp') notSetup();

  const query = url.search.slice(1);
  const parameters = readParameters(query);
  checkCodeSettings(parameters);
  // The pairs above forgive malformed escapes; the payload as a whole must not hold any.
  if (percentDecodeStrictly(query.replaceAll('+', '%20')) === undefined) notSetup();

  const pieces = label.split(':');
  if (pieces.length > 2) notSetup();
  const labelIssuer = pieces.length === 2 ? trimWhiteSpace(pieces[0] ?? '') : '';
  const parameterIssuer = trimWhiteSpace(parameters.get('issuer') ?? '');
  if (labelIssuer && parameterIssuer && labelIssuer !== parameterIssuer) {
    throw new Error(otpauthMessages.issuerMismatch);
  }

  const name = parameterIssuer || labelIssuer;
  const login = trimWhiteSpace(pieces[pieces.length - 1] ?? '');
  if (
    name.length > maxNameLength ||
    login.length > maxLoginLength ||
    hasControlCharacter(name) ||
    name.includes(':')
  ) {
    notSetup();
  }

  const secretText = parameters.get('secret');
  const secret = secretText ? normalizeSetupKey(secretText) : '';
  return createAuthenticatorDraft({ name, login, secret, category: 'Work' });
}

function notSetup(): never {
  throw new Error(otpauthMessages.notSetup);
}

/**
 * The text percent-decoded as UTF-8, or undefined when a "%" does not begin a
 * two-digit escape or the escaped bytes are not UTF-8.
 */
function percentDecodeStrictly(text: string): string | undefined {
  try {
    return decodeURIComponent(text);
  } catch {
    return undefined;
  }
}

/** The query's pairs by name, each name known and present once. */
function readParameters(query: string): Map<string, string> {
  const parameters = new Map<string, string>();
  for (const [name, value] of new URLSearchParams(query)) {
    if (!knownParameters.has(name) || parameters.has(name)) {
      throw new Error(otpauthMessages.unsupportedParameters);
    }
    parameters.set(name, value);
  }
  return parameters;
}

/** An absent setting means the one the vault service runs; a present empty one does not. */
function checkCodeSettings(parameters: Map<string, string>): void {
  const algorithm = (parameters.get('algorithm') ?? 'SHA1').toUpperCase();
  const digits = parameters.get('digits') ?? '6';
  const period = parameters.get('period') ?? '30';
  if (algorithm !== 'SHA1' || digits !== '6' || period !== '30') {
    throw new Error(otpauthMessages.unsupportedCodeSettings);
  }
}
