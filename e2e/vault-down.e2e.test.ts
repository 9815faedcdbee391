import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, expect, inject, it } from 'vitest';
import { freePort } from '../scripts/lib/free-port';
import { uniqueEmail } from '../scripts/lib/identity-emulator-admin';
import { type BundleServer, serveBundle } from './support/bundle-server';
import { launchBrowser, openHostedPage } from './support/browser';
import { buildTestBundle, testProfile } from './support/test-bundle';

const { emulatorOrigin } = inject('e2e');
let browser: Browser;
let app: BundleServer;

beforeAll(async () => {
  // A bundle whose vault service origin has nothing listening on it.
  const deadVault = `http://127.0.0.1:${await freePort()}`;
  const bundle = await buildTestBundle(testProfile(emulatorOrigin, deadVault), 'vault-down');
  app = await serveBundle(bundle.dir, () => bundle.contentSecurityPolicy);
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser.close();
  await app.close();
});

async function submitRegistration(page: Page, email: string) {
  for (const [label, value] of [
    ['Email address', email],
    ['Password', 'secret-1'],
    ['Confirm password', 'secret-1'],
  ] as const) {
    await page.getByLabel(label, { exact: true }).fill(value);
  }
  await page.getByRole('button', { name: 'Create account' }).click();
}

it('reports an unreachable vault after the identity provider accepted the user', async () => {
  const page = await openHostedPage(browser);
  await page.goto(`${app.origin}/#/register`);
  const email = uniqueEmail();
  await submitRegistration(page, email);
  await expect.poll(() => page.getByRole('alert').textContent()).toBe('Failed to fetch');
  expect(await page.evaluate(() => window.location.hash)).toBe('#/register');

  // The identity user exists and stays signed in: a second attempt meets the identity provider.
  await page.getByRole('button', { name: 'Create account' }).click();
  await expect
    .poll(() => page.getByRole('alert').textContent())
    .toBe('An account already uses this email. Sign in or reset your password.');
  expect(await page.getByLabel('Email address').inputValue()).toBe(email);
});
