import { apiOrigin } from './api-origin';
import { buildSettings } from './build-settings.generated';
import { passwordSignIn, signOutIdentity, tokenForSession } from './identity-session';
import { ServiceError } from './service-error';
import type { Session } from './session';

export interface VaultRequestOptions {
  readonly method?: 'GET' | 'POST' | 'DELETE';
  /** A JSON text. */
  readonly body?: string;
  /** Sent as Idempotency-Key, so that a retry whose first answer was lost acts once. */
  readonly idempotencyKey?: string;
}

const signInPaths: Readonly<Record<string, boolean>> = {
  '/auth/register': true,
  '/auth/login': false,
};
const fallbackMessage = 'Unable to complete this request.';

/**
 * One request to the vault service. On the two sign-in paths the e-mail and
 * password of the body go to the identity provider, and the vault service gets
 * "{}" under the new user's token: it never sees a password. A 401 answer for a
 * signed-in user signs the identity out, since the service only ever uses 401
 * to refuse a token, except for a token too old for a sensitive request. No time-out, no retry.
 */
export async function callVaultService<T = unknown>(
  path: string,
  options: VaultRequestOptions = {},
  session?: Session | null,
): Promise<T> {
  try {
    return await send<T>(path, options, session ?? null);
  } finally {
    // Leaving must leave, whatever the service said or whether it was reachable.
    if (path === '/auth/logout') await signOutIdentity();
  }
}

async function send<T>(
  path: string,
  options: VaultRequestOptions,
  session: Session | null,
): Promise<T> {
  let body = options.body;
  let identity: Session | null = null;
  const register = signInPaths[path];
  if (register !== undefined) {
    const { email, password } = JSON.parse(body ?? '{}') as { email?: string; password?: string };
    identity = await passwordSignIn(register, email ?? '', password ?? '');
    body = '{}';
  }

  const acting = identity ?? session;
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (acting) headers.Authorization = `Bearer ${await tokenForSession(acting)}`;
  if (options.idempotencyKey) headers['Idempotency-Key'] = options.idempotencyKey;

  const init: RequestInit = { method: options.method ?? 'GET', headers };
  if (body !== undefined) init.body = body;
  const response = await fetch(`${apiOrigin(buildSettings)}/api${path}`, init);
  const answer = parseAnswer(await response.text());

  if (!response.ok) {
    if (response.status === 401 && acting && !asksForRecentSignIn(answer)) await signOutIdentity();
    throw serviceErrorOf(response.status, answer);
  }
  if (identity) return { ...identity, ...asRecord(answer) } as T;
  return answer as T;
}

/**
 * The one 401 that keeps the session: the token is good but too old for a
 * sensitive request, and the client answers by asking for the password again.
 */
export const recentSignInCode = 'recent-sign-in-required';

function asksForRecentSignIn(answer: unknown): boolean {
  return asRecord(answer).code === recentSignInCode;
}

/** An empty or unparsable body counts as an empty record. */
function parseAnswer(text: string): unknown {
  if (!text) return {};
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return {};
  }
}

function asRecord(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};
}

function serviceErrorOf(status: number, answer: unknown): ServiceError {
  const { error, code } = asRecord(answer);
  return new ServiceError(
    typeof error === 'string' && error ? error : fallbackMessage,
    status,
    typeof code === 'string' ? code : undefined,
  );
}
