export type AuthenticatorCategory = 'Work' | 'Personal';

/**
 * A new TOTP authenticator, the body of POST "/accounts". The vault service
 * computes codes with one fixed set of settings, which the last four fields name.
 */
export interface AuthenticatorDraft {
  readonly name: string;
  readonly login: string;
  /** The normalised Base32 setup key. */
  readonly secret: string;
  readonly category: AuthenticatorCategory;
  readonly type: 'totp';
  readonly algorithm: 'SHA1';
  readonly digits: 6;
  readonly period: 30;
}

/** Longest service name, in UTF-16 code units. */
export const maxNameLength = 60;
/** Longest login label, in UTF-16 code units. */
export const maxLoginLength = 255;

/**
 * A draft with the fixed code settings. Keys are written in the order the
 * request body lists them, since JSON.stringify keeps insertion order.
 */
export function createAuthenticatorDraft(
  fields: Pick<AuthenticatorDraft, 'name' | 'login' | 'secret' | 'category'>,
): AuthenticatorDraft {
  return {
    name: fields.name,
    login: fields.login,
    secret: fields.secret,
    category: fields.category,
    type: 'totp',
    algorithm: 'SHA1',
    digits: 6,
    period: 30,
  };
}
