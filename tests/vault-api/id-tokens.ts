// ID tokens as Firebase Authentication issues them, for the stand-ins of the
// identity provider: the claims it puts in, and the compact form. The
// emulator's tokens are unsigned; the signing stand-in signs the same claims.
import { projectId } from './harness';

const part = (value: unknown) => Buffer.from(JSON.stringify(value)).toString('base64url');

/** The claims of a token for `uid`, issued and signed in now, valid for an hour. */
export function idTokenClaims(
  uid: string,
  email = `${uid}@example.com`,
  changes: Record<string, unknown> = {},
): Record<string, unknown> {
  const now = Math.floor(Date.now() / 1000);
  return {
    iss: `https://securetoken.google.com/${projectId}`,
    aud: projectId,
    sub: uid,
    user_id: uid,
    email,
    email_verified: true,
    iat: now,
    auth_time: now,
    exp: now + 3600,
    ...changes,
  };
}

/** "header.payload" of a token: the text its signature covers. */
export function signedPart(header: unknown, claims: unknown): string {
  return `${part(header)}.${part(claims)}`;
}

/** A token as the emulator issues them: `alg` none, no signature. */
export function unsignedToken(
  claims: Record<string, unknown>,
  header: unknown = { alg: 'none', typ: 'JWT' },
): string {
  return `${signedPart(header, claims)}.`;
}

function decodedPart(token: string, index: number): Record<string, unknown> {
  try {
    const value: unknown = JSON.parse(
      Buffer.from(token.split('.')[index] ?? '', 'base64url').toString(),
    );
    return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

/** The header of a compact token (not checked: the stand-ins read their own tokens). */
export function headerOf(token: string): Record<string, unknown> {
  return decodedPart(token, 0);
}

/** The payload of a compact token (not checked). */
export function claimsOf(token: string): Record<string, unknown> {
  return decodedPart(token, 1);
}
