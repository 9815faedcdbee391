import type { AuthenticatorCategory } from '../authenticator-draft';
import { validateManualEntry } from '../manual-entry';
import { otpauthMessages, parseOtpauthUri } from '../otpauth';
import { normalizeSetupKey } from '../setup-key';
import { hasControlCharacter, trimWhiteSpace } from '../text-rules';
import { importMessages } from './import-messages';

/** Login details a password manager keeps beside the code. */
export interface ImportCredentials {
  readonly username: string;
  readonly password: string;
  readonly notes: string;
}

export type ImportStatus = 'ready' | 'unsupported' | 'invalid' | 'duplicate';

/** One account found in an export, with the verdict of the add dialog's rules. */
export interface ImportEntry {
  name: string;
  login: string;
  secret: string;
  category: AuthenticatorCategory;
  credentials?: ImportCredentials;
  status: ImportStatus;
  /** Why the entry cannot be added, in the words the add dialog uses. */
  reason?: string;
}

/** What one export, or one transfer QR code of a batch, holds. */
export interface ImportBatch {
  source: string;
  entries: ImportEntry[];
  /** Where a transfer QR code stands among the codes shown together. */
  batch?: { index: number; size: number; id: number };
}

/** The code settings an export states; each format spells them its own way. */
export interface CodeSettings {
  /** "totp", "hotp", or whatever other kind the export names, in lower case. */
  readonly kind: string;
  /** Upper case, without a dash: "SHA1", "SHA256". */
  readonly algorithm: string;
  readonly digits: number;
  readonly period: number;
}

type AccountFields = Record<'name' | 'login' | 'secret', string>;

interface CandidateExtras {
  readonly category?: string;
  readonly credentials?: ImportCredentials;
}

/**
 * An account as a reader found it, before any rule ran: either an otpauth URI
 * or the fields an export lists one by one.
 */
export type ImportCandidate =
  | (CandidateExtras & {
      readonly uri: string;
      /** The name and login to use where the URI's label leaves them out. */
      readonly defaults?: { readonly name: string; readonly login: string };
    })
  | (CandidateExtras & {
      readonly name: string;
      readonly login: string;
      readonly secret: string;
      readonly settings: CodeSettings;
    });

// Refusals that speak of settings the vault service cannot run, not of mistyped values.
const unsupportedReasons = new Set<string>([
  otpauthMessages.hotp,
  otpauthMessages.unsupportedCodeSettings,
  otpauthMessages.unsupportedParameters,
]);

/**
 * The entries for a reader's candidates, each judged by the rules a typed or
 * scanned account meets; a key seen on an earlier ready entry makes a duplicate.
 */
export function checkImportEntries(candidates: readonly ImportCandidate[]): ImportEntry[] {
  const seenKeys = new Set<string>();
  return candidates.map((candidate) => {
    const entry = checkCandidate(candidate);
    if (entry.status !== 'ready') return entry;
    if (seenKeys.has(entry.secret)) {
      return { ...entry, status: 'duplicate', reason: importMessages.duplicate };
    }
    seenKeys.add(entry.secret);
    return entry;
  });
}

function checkCandidate(candidate: ImportCandidate): ImportEntry {
  const category: AuthenticatorCategory = candidate.category === 'Personal' ? 'Personal' : 'Work';
  const extras = candidate.credentials ? { credentials: candidate.credentials } : {};
  try {
    const draft = validateManualEntry({ ...readAccount(candidate), category });
    const { name, login, secret } = draft;
    return { name, login, secret, category, ...extras, status: 'ready' };
  } catch (error) {
    if (!(error instanceof Error)) throw error;
    const status = unsupportedReasons.has(error.message) ? 'unsupported' : 'invalid';
    return { ...shownFields(candidate), category, ...extras, status, reason: error.message };
  }
}

/** The account's fields for the add form, or the refusal of its code settings. */
function readAccount(candidate: ImportCandidate): AccountFields {
  if ('uri' in candidate) return withDefaults(parseOtpauthUri(candidate.uri), candidate.defaults);
  const { kind, algorithm, digits, period } = candidate.settings;
  if (kind === 'hotp') throw new Error(otpauthMessages.hotp);
  if (kind !== 'totp' || algorithm !== 'SHA1' || digits !== 6 || period !== 30) {
    throw new Error(otpauthMessages.unsupportedCodeSettings);
  }
  return { name: candidate.name, login: candidate.login, secret: candidate.secret };
}

/**
 * What a refused entry shows of itself: the listed fields trimmed, the key
 * normalised when it can be. A URI that the rules refuse still shows its
 * label, so the user can tell which account stays behind; never its key.
 */
function shownFields(candidate: ImportCandidate): AccountFields {
  if ('uri' in candidate) {
    try {
      return withDefaults(parseOtpauthUri(candidate.uri), candidate.defaults);
    } catch {
      return withDefaults({ ...labelOf(candidate.uri), secret: '' }, candidate.defaults);
    }
  }
  return {
    name: trimWhiteSpace(candidate.name),
    login: trimWhiteSpace(candidate.login),
    secret: normalizedOrAsWritten(candidate.secret),
  };
}

/** The issuer and login a URI's label and issuer parameter name, read leniently for display. */
function labelOf(uri: string): { name: string; login: string } {
  const url = URL.parse(trimWhiteSpace(uri));
  if (!url) return { name: '', login: '' };
  let label = '';
  try {
    label = decodeURIComponent(url.pathname.replace(/^\/+/, ''));
  } catch {
    return { name: '', login: '' };
  }
  const pieces = label.split(':');
  const login = trimWhiteSpace(pieces.length > 1 ? pieces.slice(1).join(':') : label);
  const name = trimWhiteSpace(
    url.searchParams.get('issuer') ?? (pieces.length > 1 ? pieces[0] : '') ?? '',
  );
  return {
    name: hasControlCharacter(name) ? '' : name,
    login: hasControlCharacter(login) ? '' : login,
  };
}

function withDefaults(
  fields: AccountFields,
  defaults: { readonly name: string; readonly login: string } | undefined,
): AccountFields {
  return {
    name: fields.name || (defaults?.name ?? ''),
    login: fields.login || (defaults?.login ?? ''),
    secret: fields.secret,
  };
}

function normalizedOrAsWritten(secret: string): string {
  try {
    return normalizeSetupKey(secret);
  } catch {
    return trimWhiteSpace(secret);
  }
}
