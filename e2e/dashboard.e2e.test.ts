import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { hostCalls, launchBrowser, openHostedPage } from './support/browser';
import { type VaultUser, vaultUsers } from './support/vault-user';

const { appOrigin, emulatorOrigin, vaultOrigin } = inject('e2e');
const users = vaultUsers(emulatorOrigin, vaultOrigin);
let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser.close());

async function signedIn(user: VaultUser): Promise<Page> {
  const page = await openHostedPage(browser);
  await page.goto(`${appOrigin}/#/login`);
  await page.getByLabel('Email address', { exact: true }).fill(user.email);
  await page.getByLabel('Password', { exact: true }).fill(user.password);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await page.locator('.app-shell').waitFor();
  return page;
}

async function ownerWith(...names: string[]): Promise<VaultUser> {
  const user = await users.verified();
  for (const name of names) await users.addAccount(user, name, 'JBSWY3DPEHPK3PXP');
  return user;
}

const route = (page: Page) => page.evaluate(() => window.location.hash);

describe('accounts and codes', () => {
  it('shows each account with the code the vault service gives', async () => {
    const user = await ownerWith('GitHub', 'Figma');
    const page = await signedIn(user);
    await page.locator('.account-card').nth(1).waitFor();
    const cards = page.locator('.account-card');
    expect(await cards.locator('h2').allTextContents()).toEqual(['GitHub', 'Figma']);
    // Read both sides inside one code window.
    const [stored] = await users.accounts(user);
    const shown = await cards.first().locator('.otp').textContent();
    if ((stored?.expiresAt ?? 0) - Date.now() > 2000) {
      expect(shown).toBe(`${stored?.code.slice(0, 3)} ${stored?.code.slice(3)}`);
    }
    expect(await page.locator('.section-label strong').textContent()).toBe('2');
  });

  it('copies the six digits through the host and reports the copy to the vault', async () => {
    const user = await ownerWith('Slack');
    const page = await signedIn(user);
    // Stay clear of a window's end, where the shown code may expire under the click.
    while (30 - (Math.floor(Date.now() / 1000) % 30) < 4) await page.waitForTimeout(500);
    const [stored] = await users.accounts(user);
    await page.getByRole('button', { name: 'Copy Slack code' }).click();
    await page.getByRole('status').filter({ hasText: 'Code copied' }).waitFor();
    expect(await hostCalls(page)).toEqual([
      { command: 'writeClipboardText', args: { text: stored?.code } },
    ]);
    const events = await users.events(user);
    expect(events.map((event) => event.action)).toContain('Copied a code');
  });

  it('refuses to copy a code whose time is up', async () => {
    const user = await ownerWith('Dropbox');
    const page = await openHostedPage(browser);
    // The page's clock runs with real time until the test moves it past the code's expiry.
    await page.clock.install();
    await page.clock.resume();
    await page.goto(`${appOrigin}/#/login`);
    await page.getByLabel('Email address', { exact: true }).fill(user.email);
    await page.getByLabel('Password', { exact: true }).fill(user.password);
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    const copy = page.getByRole('button', { name: 'Copy Dropbox code' });
    await copy.waitFor();
    expect(await copy.isEnabled()).toBe(true);

    const [stored] = await users.accounts(user);
    await page.clock.pauseAt((stored?.expiresAt ?? 0) + 60_000);
    await page.clock.runFor(1000);
    expect(await page.locator('.otp').textContent()).toBe('— — —');
    expect(await copy.isDisabled()).toBe(true);
    expect(await hostCalls(page)).toEqual([]);
  });

  it('removes an account through its manage dialog', async () => {
    const page = await signedIn(await ownerWith('Notion', 'Amazon'));
    await page.getByRole('button', { name: 'Manage Notion' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Remove account' }).click();
    expect(await page.locator('#modal-title').textContent()).toBe('Remove account?');
    await page.getByRole('dialog').getByRole('button', { name: 'Remove account' }).click();
    await page.getByRole('status').filter({ hasText: 'Account removed' }).waitFor();
    expect(await page.getByRole('dialog').count()).toBe(0);
    expect(await page.locator('.account-card h2').allTextContents()).toEqual(['Amazon']);
  });
});

describe('keyboard', () => {
  it('traps the focus in a dialog, closes it on Escape and gives the focus back', async () => {
    const page = await signedIn(await ownerWith('Google'));
    const more = page.getByRole('button', { name: 'Manage Google' });
    await more.click();
    const dialog = page.getByRole('dialog');
    const close = dialog.getByRole('button', { name: 'Close dialog' });
    expect(await close.evaluate((element) => element === document.activeElement)).toBe(true);
    await page.keyboard.press('Shift+Tab');
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Remove account');
    await page.keyboard.press('Tab');
    expect(await close.evaluate((element) => element === document.activeElement)).toBe(true);
    await page.keyboard.press('Escape');
    expect(await dialog.count()).toBe(0);
    expect(await more.evaluate((element) => element === document.activeElement)).toBe(true);
  });

  it('moves to the search field on Control+K', async () => {
    const page = await signedIn(await ownerWith('Google'));
    await page.keyboard.press('Control+k');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe(
      'Search accounts',
    );
  });
});

describe('leaving', () => {
  it('signs out from the workspace dialog', async () => {
    const page = await signedIn(await ownerWith());
    await page.getByRole('button', { name: 'Your workspace' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Sign out' }).click();
    await page.getByRole('heading', { name: 'Sign in to Mossgate.' }).waitFor();
    expect(await route(page)).toBe('#/login');
  });

  it('lands on sign-in when the vault service starts refusing the token', async () => {
    const user = await ownerWith('GitHub');
    const page = await signedIn(user);
    await page.locator('.account-card').waitFor();
    await users.remove(user);
    // Focus reloads the vault, whose answer is now a refusal.
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await page.getByRole('heading', { name: 'Sign in to Mossgate.' }).waitFor();
    expect(await route(page)).toBe('#/login');
  });
});
