// Activity, settings and the deletion of the whole account, in Chromium
// against the real identity emulator and vault service.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { hostCalls, launchBrowser } from './support/browser';
import { signInThroughUi, waitForCurrentCode } from './support/signed-in';
import { type VaultUser, vaultUsers } from './support/vault-user';

const { appOrigin, emulatorOrigin, vaultOrigin } = inject('e2e');
const users = vaultUsers(emulatorOrigin, vaultOrigin);
let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser.close());

const dock = (page: Page, name: string) =>
  page.getByRole('navigation', { name: 'App navigation' }).getByRole('button', { name });
const route = (page: Page) => page.evaluate(() => window.location.hash);

async function ownerWith(...names: string[]): Promise<VaultUser> {
  const user = await users.verified();
  for (const name of names) await users.addAccount(user, name, 'JBSWY3DPEHPK3PXP');
  return user;
}

describe('activity and settings', () => {
  it('lists adds, copies, shares and removals in the order the vault service gives', async () => {
    const user = await ownerWith('GitHub', 'Figma');
    const member = await users.verified();
    const page = await signInThroughUi(browser, appOrigin, user);
    await waitForCurrentCode(page, users, user);
    await page.getByRole('button', { name: 'Copy GitHub code' }).click();
    await page.locator('.toast').filter({ hasText: 'Code copied' }).waitFor();
    const [, figma] = await users.accounts(user);
    await users.send(user, 'POST', `/accounts/${figma?.id}/grants`, {
      email: member.email,
      access: 'tokens',
    });
    await page.getByRole('button', { name: 'Manage Figma' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Remove account' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Remove account' }).click();
    await page.locator('.toast').filter({ hasText: 'Account removed' }).waitFor();

    await dock(page, 'Activity log').click();
    const expected = (await users.events(user)).map((event) => event.action);
    expect(expected).toEqual([
      'Removed the account',
      `Shared tokens only with ${member.email}`,
      'Copied a code',
      'Added the account',
      'Added the account',
    ]);
    await expect.poll(() => page.locator('.event-row strong').allTextContents()).toEqual(expected);
    expect(await page.locator('.rail-event strong').allTextContents()).toEqual(
      expected.slice(0, 2),
    );
  });

  it('hides every code while the switch is on, and shows them again', async () => {
    const user = await ownerWith('GitHub', 'Figma');
    const page = await signInThroughUi(browser, appOrigin, user);
    const code = await waitForCurrentCode(page, users, user);
    await dock(page, 'Settings').click();
    const toggle = page.getByRole('switch', { name: 'Hide verification codes' });
    await toggle.click();
    expect(await toggle.getAttribute('aria-checked')).toBe('true');
    await dock(page, 'Accounts').click();
    expect(await page.locator('.otp').allTextContents()).toEqual(['••• •••', '••• •••']);
    await dock(page, 'Settings').click();
    await toggle.click();
    await dock(page, 'Accounts').click();
    expect(await page.locator('.otp').first().textContent()).toBe(
      `${code.slice(0, 3)} ${code.slice(3)}`,
    );
  });
});

describe('clearing copied codes and passwords', () => {
  it('is on at first; turned off, copies stay and the switch stays off after a reload', async () => {
    const user = await ownerWith('GitHub');
    const page = await signInThroughUi(browser, appOrigin, user);
    const copies = async () =>
      (await hostCalls(page))
        .filter((call) => call.command === 'writeClipboardText')
        .map((call) => call.args);
    const code = await waitForCurrentCode(page, users, user);
    await page.getByRole('button', { name: 'Copy GitHub code' }).click();
    await page.locator('.toast').filter({ hasText: 'Code copied' }).waitFor();
    expect(await copies()).toEqual([{ text: code, forgetAfterSeconds: 30 }]);

    await dock(page, 'Settings').click();
    const toggle = page.getByRole('switch', {
      name: 'Clear copied codes and passwords after 30 seconds',
    });
    expect(await toggle.getAttribute('aria-checked')).toBe('true');
    await toggle.click();
    expect(await toggle.getAttribute('aria-checked')).toBe('false');
    await dock(page, 'Accounts').click();
    const next = await waitForCurrentCode(page, users, user);
    await page.getByRole('button', { name: 'Copy GitHub code' }).click();
    await expect.poll(async () => (await copies()).at(-1)).toEqual({ text: next });

    // The page's local storage keeps the choice; the identity session is gone after a reload.
    await page.reload();
    await page.getByLabel('Email address', { exact: true }).fill(user.email);
    await page.getByLabel('Password', { exact: true }).fill(user.password);
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await dock(page, 'Settings').click();
    expect(await toggle.getAttribute('aria-checked')).toBe('false');
  });
});

describe('deleting the account', () => {
  it('keeps everything on a wrong password; the right one removes the vault and the sign-in', async () => {
    const user = await ownerWith('GitHub');
    const member = await users.verified();
    const [github] = await users.accounts(user);
    await users.send(user, 'POST', `/accounts/${github?.id}/grants`, {
      email: member.email,
      access: 'tokens',
    });
    const page = await signInThroughUi(browser, appOrigin, user);
    await dock(page, 'Settings').click();
    await page.getByRole('button', { name: 'Delete account' }).click();
    const dialog = page.getByRole('dialog');

    await dialog.getByLabel('Confirm your password').fill('not-the-password');
    await dialog.getByRole('button', { name: 'Delete my account' }).click();
    await dialog.getByRole('alert').waitFor();
    expect(await dialog.getByRole('alert').textContent()).toBe(
      'The email or password is incorrect.',
    );
    expect(await users.accounts(member)).toHaveLength(1);

    await dialog.getByLabel('Confirm your password').fill(user.password);
    await dialog.getByRole('button', { name: 'Delete my account' }).click();
    await page.getByRole('heading', { name: 'Sign in to Mossgate.' }).waitFor();
    expect(await route(page)).toBe('#/login');
    // The shared copy went with the owner's vault.
    expect(await users.accounts(member)).toEqual([]);

    // The sign-in is gone too: the address is free to register again.
    await page.goto(`${appOrigin}/#/register`);
    await page.getByLabel('Email address', { exact: true }).fill(user.email);
    await page.getByLabel('Password', { exact: true }).fill('secret-2');
    await page.getByLabel('Confirm password', { exact: true }).fill('secret-2');
    await page.getByRole('button', { name: 'Create account' }).click();
    await page.getByRole('heading', { name: 'Check your inbox.' }).waitFor();
  });
});
