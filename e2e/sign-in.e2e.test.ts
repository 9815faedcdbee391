import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { identityEmulatorAdmin, uniqueEmail } from '../scripts/lib/identity-emulator-admin';
import { launchBrowser, openHostedPage } from './support/browser';

const { appOrigin, emulatorOrigin } = inject('e2e');
const admin = identityEmulatorAdmin(emulatorOrigin);
let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser.close());

async function openApp(route = ''): Promise<Page> {
  const page = await openHostedPage(browser);
  await page.goto(`${appOrigin}/${route}`);
  // Past the start-up restore, so later route changes never race its redirect.
  await page.locator('.site-auth, .app-shell').first().waitFor();
  return page;
}

async function route(page: Page): Promise<string> {
  return page.evaluate(() => window.location.hash.replace(/^#/, ''));
}

async function fill(page: Page, fields: Record<string, string>) {
  for (const [label, value] of Object.entries(fields))
    await page.getByLabel(label, { exact: true }).fill(value);
}

async function register(page: Page, email: string, password = 'secret-1') {
  await page.goto(`${appOrigin}/#/register`);
  await fill(page, { 'Email address': email, Password: password, 'Confirm password': password });
  await page.getByRole('button', { name: 'Create account' }).click();
  await page.getByRole('heading', { name: 'Check your inbox.' }).waitFor();
}

async function verifyMail(email: string) {
  for (const mail of await admin.mails(email)) {
    if (mail.requestType === 'VERIFY_EMAIL') await admin.open(mail);
  }
}

const panelHeading = (page: Page) => page.locator('#auth-title').textContent();

describe('start-up', () => {
  it('shows the start-up screen, then sign-in, and "/" is not kept in the history', async () => {
    const page = await openApp();
    await page.getByRole('heading', { name: 'Sign in to Mossgate.' }).waitFor();
    expect(await route(page)).toBe('/login');
    expect(await page.title()).toBe('Sign in — Mossgate');
    expect(await page.evaluate(() => document.documentElement.dataset.native)).toBe('true');
    expect(await page.locator('.site-error').count()).toBe(0);
    await page.goBack();
    expect(page.url()).toBe('about:blank');
  });

  it('sends a signed-out user from #/dashboard to "/login"', async () => {
    const page = await openApp('#/dashboard');
    await page.getByRole('heading', { name: 'Sign in to Mossgate.' }).waitFor();
    expect(await route(page)).toBe('/login');
  });
});

describe('registration and verification', () => {
  it('registers, verifies through the mailed link and opens the vault', async () => {
    const page = await openApp();
    const email = uniqueEmail('New.Person');
    await register(page, email);
    expect(await page.locator('.auth-instructions').textContent()).toBe(
      `Verify ${email.toLowerCase()} using the email link, then continue.`,
    );
    expect(await page.getByRole('status').textContent()).toBe(
      'Verification email sent. Check your inbox.',
    );

    const proceed = page.getByRole('button', { name: 'I verified my email — continue' });
    await proceed.click();
    await expect
      .poll(() => page.getByRole('alert').textContent())
      .toBe('Your email is not verified yet. Open the verification link, then try again.');
    expect(await panelHeading(page)).toBe('Check your inbox.');

    await verifyMail(email.toLowerCase());
    await proceed.click();
    await page.waitForFunction(() => window.location.hash === '#/dashboard');
    expect(await page.title()).toBe('Your vault — Mossgate');

    // A verified user who goes back to the forms is returned to the vault.
    await page.evaluate(() => (window.location.hash = '#/login'));
    await page.waitForFunction(() => window.location.hash === '#/dashboard');
  });

  it('resends the mail and lets the user switch accounts', async () => {
    const page = await openApp();
    const email = uniqueEmail();
    await register(page, email);
    await page.getByRole('button', { name: 'Resend verification email' }).click();
    await expect.poll(async () => (await admin.mails(email)).length).toBe(2);
    expect(await page.getByRole('status').textContent()).toBe(
      'Verification email sent. Check your inbox.',
    );

    await page.getByRole('button', { name: 'Use another account' }).click();
    await page.getByRole('heading', { name: 'Create account' }).waitFor();
    expect(await page.locator('.site-error, .site-notice').count()).toBe(0);
  });
});

describe('sign-in', () => {
  it('says a wrong password is incorrect and keeps what was typed', async () => {
    const email = uniqueEmail();
    const page = await openApp();
    await register(page, email);
    await page.getByRole('button', { name: 'Use another account' }).click();
    await page.goto(`${appOrigin}/#/login`);
    await fill(page, { 'Email address': email, Password: 'wrong-password' });
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await expect
      .poll(() => page.getByRole('alert').textContent())
      .toBe('The email or password is incorrect.');
    expect(await page.getByLabel('Email address').inputValue()).toBe(email);
  });

  it('holds an unverified user at verification without sending a mail', async () => {
    const email = uniqueEmail();
    const page = await openApp();
    await register(page, email);
    await page.getByRole('button', { name: 'Use another account' }).click();
    await page.goto(`${appOrigin}/#/login`);
    await fill(page, { 'Email address': email, Password: 'secret-1' });
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await page.getByRole('heading', { name: 'Check your inbox.' }).waitFor();
    expect(await page.getByRole('status').textContent()).toBe(
      'Verify your email to open your vault.',
    );
    expect(await admin.mails(email)).toHaveLength(1);
  });

  it('asks for a reset mail and goes back to sign-in', async () => {
    const email = uniqueEmail();
    const page = await openApp();
    await register(page, email);
    await page.getByRole('button', { name: 'Use another account' }).click();
    await page.goto(`${appOrigin}/#/login`);
    await page.getByRole('button', { name: 'Forgot password?' }).click();
    expect(await panelHeading(page)).toBe('Reset password');
    await fill(page, { 'Email address': email });
    await page.getByRole('button', { name: 'Send reset email' }).click();
    await expect
      .poll(() => page.getByRole('status').textContent())
      .toBe('If this email has an account, Firebase will send password reset instructions.');
    expect((await admin.mails(email)).map((mail) => mail.requestType)).toContain('PASSWORD_RESET');
    await page.getByRole('button', { name: 'Back to sign in' }).click();
    expect(await panelHeading(page)).toBe('Sign in to Mossgate.');
    expect(await page.locator('.site-notice').count()).toBe(0);
  });

  it('never starts an operation for a short password', async () => {
    const page = await openApp('#/login');
    await fill(page, { 'Email address': uniqueEmail(), Password: '12345' });
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    expect(await page.locator('.site-button').textContent()).toBe('Sign in');
    expect(
      await page
        .getByLabel('Password')
        .evaluate((input) => (input as HTMLInputElement).validity.tooShort),
    ).toBe(true);
  });
});
