import {
  EmailAuthProvider,
  createUserWithEmailAndPassword,
  reauthenticateWithCredential,
  sendEmailVerification,
  sendPasswordResetEmail,
  signInWithEmailAndPassword,
  signOut,
} from 'firebase/auth';
import { existingIdentityClient, identityClient } from './identity-client';
import { mapIdentityError } from './identity-errors';
import { signInAgainError } from './service-error';
import { type Session, sessionOf } from './session';

/**
 * The current user as a `Session`. With `forceRefresh` the user's record is
 * reloaded first (bringing in a verification done since sign-in) and a fresh ID
 * token is demanded, so that the vault requests that follow carry a token
 * issued after the reload. Reload and token failures pass through unchanged.
 */
export async function requireSession(forceRefresh = false): Promise<Session> {
  const auth = identityClient();
  await auth.authStateReady();
  const user = auth.currentUser;
  if (!user) throw signInAgainError();
  if (forceRefresh) await user.reload();
  await user.getIdToken(forceRefresh);
  return sessionOf(user);
}

/** Registers or signs in with e-mail and password; a registration also sends the verification mail. */
export async function passwordSignIn(
  register: boolean,
  email: string,
  password: string,
): Promise<Session> {
  try {
    const auth = identityClient();
    let verificationSent = false;
    if (register) {
      const { user } = await createUserWithEmailAndPassword(auth, email, password);
      // The account exists either way; a lost mail only means the user asks for another.
      verificationSent = await sendEmailVerification(user).then(
        () => true,
        () => false,
      );
    } else {
      await signInWithEmailAndPassword(auth, email, password);
    }
    return { ...(await requireSession(false)), verificationSent };
  } catch (error) {
    throw mapIdentityError(error);
  }
}

export async function resendVerificationEmail(): Promise<void> {
  const user = identityClient().currentUser;
  if (!user) throw signInAgainError();
  try {
    await sendEmailVerification(user);
  } catch (error) {
    throw mapIdentityError(error);
  }
}

export async function sendPasswordReset(email: string): Promise<void> {
  try {
    await sendPasswordResetEmail(identityClient(), email);
  } catch (error) {
    throw mapIdentityError(error);
  }
}

/** The ID token of the session's user, refreshed only when it is about to expire. */
export async function tokenForSession(session: Session): Promise<string> {
  const user = identityClient().currentUser;
  if (!user || user.uid !== session.uid) throw signInAgainError();
  return user.getIdToken();
}

/** Forgets the current user; creates no client when none exists yet. */
export async function signOutIdentity(): Promise<void> {
  const auth = existingIdentityClient();
  if (auth) await signOut(auth);
}

/** Whether the current user signs in with a password; creates no client. */
export function hasPasswordProvider(): boolean {
  const user = existingIdentityClient()?.currentUser;
  return user?.providerData.some((provider) => provider.providerId === 'password') ?? false;
}

/** Proves the current user knows the password again, before an irreversible step. */
export async function reauthenticateWithPassword(password: string | undefined): Promise<void> {
  const user = identityClient().currentUser;
  if (!user) throw signInAgainError();
  try {
    const credential = EmailAuthProvider.credential(user.email ?? '', password ?? '');
    // The identity client refuses an answer that names another user.
    await reauthenticateWithCredential(user, credential);
  } catch (error) {
    throw mapIdentityError(error);
  }
}
