import type { BuildSettings } from './build-settings';

/** Where the vault service lives when the build names no API URL in "local" mode. */
const localDefaultOrigin = 'http://localhost:4317';

/** The identity provider's hosting domain; a project's default site is `<project>.web.app`. */
const hostingDomain = 'web.app';

const badBackendMessage = 'BACKEND must be local or firebase.';
const missingTargetMessage = 'Set your Firebase project or API URL to enable sign-in.';
const badApiUrlMessage =
  'API_URL must be an HTTP(S) origin without an /api suffix, credentials, query or fragment.';

/**
 * The origin of the vault service for these settings, serialised as the WHATWG
 * URL Standard serialises an origin (no default port, no trailing "/").
 *
 * Reads the settings afresh on every call and remembers nothing, so a bad
 * setting fails every request the same way at the moment it would be sent.
 */
export function apiOrigin(settings: BuildSettings): string {
  const mode = settings.BACKEND || 'local';
  if (mode !== 'local' && mode !== 'firebase') throw new Error(badBackendMessage);

  const candidate = settings.API_URL || defaultCandidate(mode, settings.FIREBASE_PROJECT_ID);
  if (!candidate) throw new Error(missingTargetMessage);

  // Text that does not parse raises the parser's own TypeError on purpose.
  const url = new URL(candidate);
  const isHttp = url.protocol === 'http:' || url.protocol === 'https:';
  // `search` and `hash` are empty for a bare "?" or "#", which the standard treats as empty.
  if (!isHttp || url.username || url.password || url.search || url.hash || url.pathname !== '/') {
    throw new Error(badApiUrlMessage);
  }
  return url.origin;
}

function defaultCandidate(mode: 'local' | 'firebase', projectId: string | undefined): string {
  if (mode === 'local') return localDefaultOrigin;
  return projectId ? `https://${projectId}.${hostingDomain}` : '';
}
