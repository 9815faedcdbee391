import { initializeApp } from 'firebase/app';
import { type Auth, connectAuthEmulator, inMemoryPersistence, initializeAuth } from 'firebase/auth';
import { buildSettings } from './build-settings.generated';
import { authEmulatorOrigin } from './emulator-origin';

/** The identity provider's default authentication domain; a project's is `<project>.firebaseapp.com`. */
const authDomainSuffix = 'firebaseapp.com';

let client: Auth | undefined;

/**
 * The one identity client of this run, created on first use. The user is kept
 * in memory only, so every start of the program begins signed out. No popup or
 * redirect resolver is installed: sign-in is by e-mail and password alone.
 */
export function identityClient(): Auth {
  if (client) return client;
  const settings = buildSettings;
  // Checked before anything is created, so a bad setting leaves no client behind.
  const emulator = settings.FIREBASE_AUTH_EMULATOR_URL
    ? authEmulatorOrigin(settings.FIREBASE_AUTH_EMULATOR_URL)
    : undefined;
  const projectId = settings.FIREBASE_PROJECT_ID ?? '';
  const app = initializeApp({
    apiKey: settings.FIREBASE_API_KEY ?? '',
    projectId,
    appId: settings.FIREBASE_APP_ID ?? '',
    authDomain: `${projectId}.${authDomainSuffix}`,
  });
  const auth = initializeAuth(app, { persistence: inMemoryPersistence });
  if (emulator) connectAuthEmulator(auth, emulator, { disableWarnings: true });
  client = auth;
  return auth;
}

/** The client if it has been created; never creates one. */
export function existingIdentityClient(): Auth | undefined {
  return client;
}
