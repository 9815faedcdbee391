// Three of the user's roads with the keyboard alone — Tab, Shift+Tab, Enter,
// arrows and typing, never a pointer or a scripted focus — in Chromium against
// the real identity emulator and vault service: adding an account by its setup
// key, sharing one, and deleting the whole account.
import type { Browser, Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { launchBrowser, openHostedPage } from './support/browser';
import { waitForCurrentCode } from './support/signed-in';
import { type VaultUser, vaultUsers } from './support/vault-user';

const { appOrigin, emulatorOrigin, vaultOrigin } = inject('e2e');
const users = vaultUsers(emulatorOrigin, vaultOrigin);
const secret = 'JBSWY3DPEHPK3PXP';
const maxPresses = 60;
let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser.close());

/** The focused element as a person would name it: tag, class and label, never a value. */
const describeFocus = (page: Page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return '(page)';
    const input = element as HTMLInputElement;
    const label =
      element.getAttribute('aria-label') ??
      input.labels?.[0]?.textContent?.trim() ??
      element.textContent?.trim().slice(0, 40) ??
      '';
    const classes = element.classList.length > 0 ? `.${[...element.classList].join('.')}` : '';
    return `${element.tagName.toLowerCase()}${classes} "${label}"`;
  });

const isFocused = async (target: Locator) =>
  (await target.count()) === 1 && (await target.evaluate((el) => el === document.activeElement));

/**
 * Presses Tab (or Shift+Tab) until `target` has the focus, at most 60 times,
 * and checks that the focus shows: a keyboard user who cannot see where the
 * focus is cannot use it either.
 */
async function tabTo(page: Page, target: Locator, what: string, backwards = false) {
  await target.waitFor();
  const passed: string[] = [];
  for (let presses = 0; !(await isFocused(target)); presses += 1) {
    if (presses === maxPresses) {
      throw new Error(
        `${what} never got the focus in ${maxPresses} presses of ${backwards ? 'Shift+Tab' : 'Tab'}; ` +
          `the last stops were: ${passed.slice(-20).join(' → ')}`,
      );
    }
    await page.keyboard.press(backwards ? 'Shift+Tab' : 'Tab');
    passed.push(await describeFocus(page));
  }
  const ring = await target.evaluate((el) => {
    const style = getComputedStyle(el);
    return { style: style.outlineStyle, width: parseFloat(style.outlineWidth) };
  });
  expect(ring.style, `focus ring of ${what}`).not.toBe('none');
  expect(ring.width, `focus ring of ${what}`).toBeGreaterThanOrEqual(2);
}

/** Signs in on the sign-in page with the keyboard and waits for the dashboard. */
async function signInByKeyboard(user: VaultUser): Promise<Page> {
  const page = await openHostedPage(browser);
  await page.goto(`${appOrigin}/#/login`);
  await page.getByRole('heading', { name: 'Sign in to Mossgate.' }).waitFor();
  await tabTo(page, page.getByLabel('Email address', { exact: true }), 'the email field');
  await page.keyboard.type(user.email);
  await tabTo(page, page.getByLabel('Password', { exact: true }), 'the password field');
  await page.keyboard.type(user.password);
  await page.keyboard.press('Enter');
  await page.locator('.app-shell').waitFor();
  return page;
}

const dock = (page: Page, name: string) =>
  page.getByRole('navigation', { name: 'App navigation' }).getByRole('button', { name });
const notice = (page: Page, text: string) =>
  page.getByRole('status').filter({ hasText: text }).waitFor();

describe('with the keyboard alone', () => {
  it('adds an account by typing its setup key, and the new card shows its code', async () => {
    const user = await users.verified();
    const page = await signInByKeyboard(user);
    await tabTo(page, dock(page, 'Add account'), 'the dock’s "Add account"');
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('heading', { name: 'Add an authenticator.' }).waitFor();
    const manual = dialog.getByRole('button', { name: 'Enter setup key manually' });
    await tabTo(page, manual, '"Enter setup key manually"');
    await page.keyboard.press('Enter');

    // The review step hands the focus to its first empty field.
    const name = dialog.getByLabel('Service or platform');
    await tabTo(page, name, 'the service field');
    await page.keyboard.type('GitHub');
    await tabTo(page, dialog.getByLabel('Username, email, or account label'), 'the login field');
    await page.keyboard.type('ana@example.com');
    await tabTo(page, dialog.getByLabel('Authenticator setup key'), 'the setup key field');
    await page.keyboard.type('jbsw y3dp ehpk 3pxp');
    await tabTo(page, dialog.getByRole('button', { name: 'Save authenticator' }), 'saving');
    await page.keyboard.press('Enter');

    await notice(page, 'Authenticator added to your vault');
    expect(await dialog.count()).toBe(0);
    expect(await page.locator('.account-card h2').allTextContents()).toEqual(['GitHub']);
    await waitForCurrentCode(page, users, user);
  });

  it('shares an account with another person from its card', async () => {
    const owner = await users.verified();
    const member = await users.verified();
    await users.addAccount(owner, 'Figma', secret);
    const [figma] = await users.accounts(owner);
    // With login details saved, both levels are on offer.
    await users.send(owner, 'POST', `/accounts/${figma?.id}/credentials`, {
      username: 'ana',
      password: 'not-a-real-password',
      notes: '',
    });
    const page = await signInByKeyboard(owner);

    await tabTo(page, page.getByRole('button', { name: 'Manage Figma' }), 'the card’s menu');
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog');
    await tabTo(
      page,
      dialog.getByRole('button', { name: 'Manage shared access' }),
      '"Manage shared access"',
    );
    await page.keyboard.press('Enter');
    await dialog.getByRole('heading', { name: 'Share Figma access' }).waitFor();

    await tabTo(page, dialog.getByLabel('Add a person'), 'the address field');
    await page.keyboard.type(member.email);
    const level = dialog.getByLabel('Share', { exact: true });
    await tabTo(page, level, 'the level');
    await page.keyboard.press('ArrowDown');
    expect(await level.inputValue()).toBe('both');
    await tabTo(page, dialog.getByRole('button', { name: 'Share read-only access' }), 'sharing');
    await page.keyboard.press('Enter');

    await notice(page, 'Tokens and credentials shared — read-only');
    await dialog.getByLabel(`Access for ${member.email}`).waitFor();
    const [shared] = await users.accounts(member);
    expect(shared).toMatchObject({ name: 'Figma' });

    // Escape closes the dialog and gives the focus back to the card's menu.
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    expect(await isFocused(page.getByRole('button', { name: 'Manage Figma' }))).toBe(true);
  });

  it('deletes the whole account from Settings and lands on the sign-in page', async () => {
    const user = await users.verified();
    await users.addAccount(user, 'Notion', secret);
    const page = await signInByKeyboard(user);

    await tabTo(page, dock(page, 'Settings'), 'the dock’s "Settings"');
    await page.keyboard.press('Enter');
    await tabTo(page, page.getByRole('button', { name: 'Delete account' }), '"Delete account"');
    await page.keyboard.press('Space');
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('heading', { name: 'Delete your account?' }).waitFor();
    // Backwards from the close button, the focus wraps to the end of the dialog and goes on.
    await tabTo(page, dialog.getByLabel('Confirm your password'), 'the password', true);
    await page.keyboard.type(user.password);
    await page.keyboard.press('Enter');

    await page.getByRole('heading', { name: 'Sign in to Mossgate.' }).waitFor();
    expect(await page.evaluate(() => window.location.hash)).toBe('#/login');
    await expect(users.accounts(user)).rejects.toThrow();
  });
});
