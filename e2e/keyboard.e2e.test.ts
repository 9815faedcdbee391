// Three of the user's roads with the keyboard alone — Tab, Shift+Tab, Enter,
// arrows and typing, never a pointer or a scripted focus — in Chromium against
// the real identity emulator and vault service: adding an account by its setup
// key, sharing one, and deleting the whole account; then every shortcut of the
// dashboard.
import type { Browser, Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { hostCalls, launchBrowser, openHostedPage } from './support/browser';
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

describe('the dashboard’s shortcuts', () => {
  // Seven accounts with their own keys, so that each copy shows whose code it was,
  // and enough cards for three rows in the window's three-column grid.
  const keys = {
    GitHub: 'JBSWY3DPEHPK3PXP',
    Figma: 'GEZDGNBVGY3TQOJQ',
    Notion: 'MFRGGZDFMZTWQ2LK',
    Amazon: 'KRSXG5DTMVZXIZLT',
    Slack: 'NBSWY3DPO5XXE3DE',
    Dropbox: 'ORSXG5BAMJUXI4ZA',
    Google: 'MNQXEZLGOVWGY6JA',
  };
  let user: VaultUser;
  let page: Page;
  const search = () => page.getByLabel('Search accounts');
  const card = (name: string) => page.locator('.account-card').filter({ hasText: name });
  const dialog = () => page.getByRole('dialog');

  beforeAll(async () => {
    user = await users.verified();
    for (const [name, key] of Object.entries(keys)) await users.addAccount(user, name, key);
    page = await signInByKeyboard(user);
    await page.locator('.account-card').nth(6).waitFor();
  });

  /**
   * The code the vault gives `name` now, once the card shows it, at least 4 s
   * before the window's end so that a copy cannot straddle two windows.
   */
  async function currentCode(name: string): Promise<string> {
    while (30 - (Math.floor(Date.now() / 1000) % 30) < 4) await page.waitForTimeout(500);
    const code = (await users.accounts(user)).find((listed) => listed.name === name)?.code ?? '';
    await expect
      .poll(() => card(name).locator('.otp').textContent(), { timeout: 5000 })
      .toBe(`${code.slice(0, 3)} ${code.slice(3)}`);
    return code;
  }

  /** Runs `press` and expects exactly `code` written to the clipboard, and the usual notice. */
  async function expectCopy(code: string, press: () => Promise<void>) {
    const before = (await hostCalls(page)).length;
    await press();
    await notice(page, 'Code copied');
    expect((await hostCalls(page)).slice(before)).toEqual([
      { command: 'writeClipboardText', args: { text: code, forgetAfterSeconds: 30 } },
    ]);
    // The notice must go before the next copy, or its appearance would prove nothing.
    await page
      .getByRole('status')
      .filter({ hasText: 'Code copied' })
      .waitFor({ state: 'detached' });
  }

  const focusedName = () =>
    page.evaluate(() => document.activeElement?.querySelector('h2')?.textContent ?? '(not a card)');

  it('names the key of the search hint for Linux, and Control+K and "/" reach the search', async () => {
    expect(await page.locator('.search-box kbd').textContent()).toBe('Ctrl K');
    await page.keyboard.press('Control+k');
    expect(await isFocused(search())).toBe(true);
    // In a field "/" is a character like any other.
    await page.keyboard.type('/');
    expect(await search().inputValue()).toBe('/');
    await page.keyboard.press('Escape');
    expect(await search().inputValue()).toBe('');

    await tabTo(page, card('GitHub'), 'the GitHub card');
    await page.keyboard.press('/');
    expect(await isFocused(search())).toBe(true);
    expect(await search().inputValue()).toBe('');
  });

  it('copies the first card the search shows on Enter, and reports the copy', async () => {
    await page.keyboard.press('Control+k');
    await page.keyboard.type('sla');
    await expect.poll(() => page.locator('.account-card h2').allTextContents()).toEqual(['Slack']);
    await expectCopy(await currentCode('Slack'), () => page.keyboard.press('Enter'));
    const events = await users.events(user);
    expect(events[0]).toMatchObject({ action: 'Copied a code', account: 'Slack' });

    await page.keyboard.press('Escape');
    expect(await search().inputValue()).toBe('');
    await expect.poll(() => page.locator('.account-card').count()).toBe(7);
  });

  it('moves between cards with the arrows, in reading order and along the columns', async () => {
    await page.keyboard.press('Control+k');
    await tabTo(page, card('GitHub'), 'the GitHub card');
    // Where the cards lie on screen is the measure of "above" and "below".
    const places = await page.locator('.account-card').evaluateAll((cards) =>
      cards.map((element) => {
        const box = element.getBoundingClientRect();
        return { name: element.querySelector('h2')?.textContent ?? '', x: box.left, y: box.top };
      }),
    );
    const columns = places.filter((place) => Math.abs(place.y - (places[0]?.y ?? 0)) < 20).length;
    expect(columns).toBe(3);
    const names = places.map((place) => place.name);
    expect(names).toEqual(Object.keys(keys));

    await page.keyboard.press('ArrowRight');
    expect(await focusedName()).toBe(names[1]);
    await page.keyboard.press('ArrowDown');
    expect(await focusedName()).toBe(names[4]);
    await page.keyboard.press('ArrowDown');
    // Below the middle of the last row there is no card: the focus stays.
    expect(await focusedName()).toBe(names[4]);
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowDown');
    expect(await focusedName()).toBe(names[6]);
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    expect(await focusedName()).toBe(names[0]);
    await page.keyboard.press('ArrowLeft');
    expect(await focusedName()).toBe(names[0]);
  });

  it('copies the focused card’s code on Enter and on Control+C', async () => {
    await page.keyboard.press('Control+k');
    await tabTo(page, card('GitHub'), 'the GitHub card');
    await page.keyboard.press('ArrowRight');
    expect(await focusedName()).toBe('Figma');
    await expectCopy(await currentCode('Figma'), () => page.keyboard.press('Enter'));
    await page.keyboard.press('ArrowRight');
    expect(await focusedName()).toBe('Notion');
    await expectCopy(await currentCode('Notion'), () => page.keyboard.press('Control+c'));
  });

  it('opens the list of shortcuts on "?", and Escape closes it and gives the focus back', async () => {
    await page.keyboard.press('Control+k');
    await tabTo(page, card('GitHub'), 'the GitHub card');
    await page.keyboard.press('?');
    await dialog().getByRole('heading', { name: 'Keyboard shortcuts' }).waitFor();
    expect(await dialog().locator('dt kbd').allTextContents()).toEqual([
      'Ctrl K',
      '/',
      'Enter',
      'Esc',
      '← → ↑ ↓',
      'Enter',
      'Ctrl C',
      '?',
    ]);
    // The page's keys wait while the dialog is open.
    await page.keyboard.press('/');
    expect(await isFocused(dialog().getByRole('button', { name: 'Close dialog' }))).toBe(true);
    await page.keyboard.press('Escape');
    await dialog().waitFor({ state: 'detached' });
    expect(await focusedName()).toBe('GitHub');
  });

  it('with a dialog open, Escape in the search behind it closes only the dialog', async () => {
    await page.keyboard.press('Control+k');
    await page.keyboard.type('git');
    await tabTo(page, card('GitHub'), 'the GitHub card');
    await page.keyboard.press('?');
    await dialog().waitFor();
    await page.keyboard.press('Control+k');
    expect(await isFocused(search())).toBe(true);
    await page.keyboard.press('Escape');
    await dialog().waitFor({ state: 'detached' });
    expect(await search().inputValue()).toBe('git');
    // The focus went back to the card that opened the dialog; in the search, Escape clears it.
    expect(await focusedName()).toBe('GitHub');
    await page.keyboard.press('Control+k');
    await page.keyboard.press('Escape');
    expect(await search().inputValue()).toBe('');
  });
});
