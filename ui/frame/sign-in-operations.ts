import {
  type Session,
  callVaultService,
  requireSession,
  resendVerificationEmail,
  sendPasswordReset,
} from '../service';

export const sentNotice = 'Verification email sent. Check your inbox.';
export const verifyNotice = 'Verify your email to open your vault.';
export const resetNotice =
  'If this email has an account, Firebase will send password reset instructions.';
const notVerifiedYet =
  'Your email is not verified yet. Open the verification link, then try again.';
const passwordsDiffer = 'Passwords do not match.';

/** What an operation of the sign-in page ends with: a session to complete with, or a notice. */
export type Outcome = { session: Session } | { notice: string };

function field(form: FormData, name: string): string {
  const value = form.get(name);
  return typeof value === 'string' ? value : '';
}

export async function signIn(form: FormData): Promise<Outcome> {
  const body = { email: field(form, 'email'), password: field(form, 'password') };
  const session = await callVaultService<Session>('/auth/login', {
    method: 'POST',
    body: JSON.stringify(body),
  });
  return { session };
}

export async function register(form: FormData): Promise<Outcome> {
  const body = {
    email: field(form, 'email'),
    password: field(form, 'password'),
    confirmPassword: field(form, 'confirmPassword'),
  };
  if (body.password !== body.confirmPassword) throw new Error(passwordsDiffer);
  const session = await callVaultService<Session>('/auth/register', {
    method: 'POST',
    body: JSON.stringify(body),
  });
  return { session };
}

export async function requestReset(form: FormData): Promise<Outcome> {
  await sendPasswordReset(field(form, 'email'));
  return { notice: resetNotice };
}

/** The vault service's word on verification counts, not the identity client's. */
export async function checkVerification(): Promise<Outcome> {
  const session = await requireSession(true);
  const profile = await callVaultService<Record<string, unknown>>('/auth/me', {}, session);
  if (profile.emailVerified !== true) throw new Error(notVerifiedYet);
  return { session: { ...session, ...profile } };
}

export async function resendVerification(): Promise<Outcome> {
  await resendVerificationEmail();
  return { notice: sentNotice };
}
