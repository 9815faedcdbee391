import { afterAll, beforeAll, expect, inject, it, vi } from 'vitest';
import { identityEmulatorAdmin, uniqueEmail } from '../../scripts/lib/identity-emulator-admin';
import { rmSync } from 'node:fs';
import { type VaultProcess, startVault } from '../../scripts/lib/vault-service';
import type { BuildSettings } from './build-settings';
import { buildSettings } from './build-settings.generated';

vi.mock('./build-settings.generated', async () => ({
  buildSettings: (await import('./test-support/test-settings')).testSettings(),
}));

const { callVaultService, loadVaultSnapshot, requireSession, signOutIdentity } =
  await import('./index');

const emulatorOrigin = inject('identityEmulatorOrigin');
const admin = identityEmulatorAdmin(emulatorOrigin);
let vault: VaultProcess;

beforeAll(async () => {
  vault = await startVault({ emulatorOrigin, args: ['--token-cache-seconds', '0'] });
  (buildSettings as { -readonly [K in keyof BuildSettings]: BuildSettings[K] }).API_URL =
    vault.origin;
});
afterAll(async () => {
  await vault.stop();
  rmSync(vault.dataDir, { recursive: true, force: true });
});

/** A registered user whose address is verified, signed in with a fresh token. */
async function verifiedUser() {
  const email = uniqueEmail();
  const registered = await callVaultService<{ emailVerified: boolean }>('/auth/register', {
    method: 'POST',
    body: JSON.stringify({ email, password: 'secret-1', confirmPassword: 'secret-1' }),
  });
  expect(registered.emailVerified).toBe(false);
  for (const mail of await admin.mails(email)) await admin.open(mail);
  const session = await requireSession(true);
  return { email, session };
}

const draft = (name: string) =>
  JSON.stringify({
    name,
    login: 'me@example.com',
    secret: 'JBSWY3DPEHPK3PXP',
    category: 'Work',
    type: 'totp',
    algorithm: 'SHA1',
    digits: 6,
    period: 30,
  });

it('registers, verifies, signs in, reads the profile and signs out', async () => {
  const { email, session } = await verifiedUser();
  const profile = await callVaultService<Record<string, unknown>>('/auth/me', {}, session);
  expect(profile).toMatchObject({ email, emailVerified: true, uid: session.uid });

  await signOutIdentity();
  const signedIn = await callVaultService<Record<string, unknown>>('/auth/login', {
    method: 'POST',
    body: JSON.stringify({ email: email.toUpperCase(), password: 'secret-1' }),
  });
  expect(signedIn).toMatchObject({ email, emailVerified: true, verificationSent: false });

  await callVaultService('/auth/logout', { method: 'POST' }, await requireSession());
  await expect(requireSession()).rejects.toMatchObject({ status: 401 });
});

it('loads accounts with live codes and the activity in one snapshot', async () => {
  const { session } = await verifiedUser();
  const request = (path: string, options?: object) => callVaultService(path, options, session);
  await request('/accounts', { method: 'POST', body: draft('GitHub') });
  await request('/accounts', { method: 'POST', body: draft('Figma') });

  const reported: string[] = [];
  const { accounts, events } = await loadVaultSnapshot(request, {
    onAccounts: () => reported.push('accounts'),
    onEvents: () => reported.push('events'),
  });
  expect(reported.sort()).toEqual(['accounts', 'events']);
  if (accounts.status !== 'fulfilled') throw accounts.reason;
  expect(accounts.value.map((account) => account.name).sort()).toEqual(['Figma', 'GitHub']);
  for (const account of accounts.value) {
    expect(account.code).toMatch(/^\d{6}$/);
    expect(account.expiresAt).toBeGreaterThan(Date.now());
    expect(account).not.toHaveProperty('secret');
  }
  expect(events.status).toBe('fulfilled');
});

it('signs the identity out when the service refuses the token of a disabled user', async () => {
  const { session } = await verifiedUser();
  await admin.update(session.uid, { disableUser: true });
  await expect(callVaultService('/events', {}, session)).rejects.toMatchObject({ status: 401 });
  await expect(requireSession()).rejects.toMatchObject({ status: 401 });
});
