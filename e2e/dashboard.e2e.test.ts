import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { hostCalls, launchBrowser, openHostedPage } from './support/browser';
import { signInThroughUi, waitForCurrentCode } from './support/signed-in';
import { type VaultUser, vaultUsers } from './support/vault-user';

const { appOrigin, emulatorOrigin, vaultOrigin } = inject('e2e');
const users = vaultUsers(emulatorOrigin, vaultOrigin);
let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser.close());

const signedIn = (user: VaultUser, prepare?: (page: Page) => Promise<void>) =>
  signInThroughUi(browser, appOrigin, user, prepare);

async function ownerWith(...names: string[]): Promise<VaultUser> {
  const user = await users.verified();
  for (const name of names) await users.addAccount(user, name, 'JBSWY3DPEHPK3PXP');
  return user;
}

const route = (page: Page) => page.evaluate(() => window.location.hash);

const currentCodeShown = (page: Page, user: VaultUser) => waitForCurrentCode(page, users, user);

describe('accounts and codes', () => {
  it('shows each account with the code the vault service gives', async () => {
    const user = await ownerWith('GitHub', 'Figma');
    const page = await signedIn(user);
    await page.locator('.account-card').nth(1).waitFor();
    const cards = page.locator('.account-card');
    expect(await cards.locator('h2').allTextContents()).toEqual(['GitHub', 'Figma']);
    await currentCodeShown(page, user);
    expect(await page.locator('.section-label strong').textContent()).toBe('2');
  });

  it('copies the six digits through the host, to be forgotten after 30 s, and reports the copy to the vault', async () => {
    const user = await ownerWith('Slack');
    const page = await signedIn(user);
    const code = await currentCodeShown(page, user);
    await page.getByRole('button', { name: 'Copy Slack code' }).click();
    await page.getByRole('status').filter({ hasText: 'Code copied' }).waitFor();
    expect(await hostCalls(page)).toEqual([
      { command: 'writeClipboardText', args: { text: code, forgetAfterSeconds: 30 } },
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

  it("offers the next code in a window's last seconds, copies it, and shows it at expiry", async () => {
    const user = await ownerWith('Trello');
    // The page's clock runs with real time until the test moves it to the window's end.
    const page = await signedIn(user, async (fresh) => {
      await fresh.clock.install();
      await fresh.clock.resume();
    });
    await currentCodeShown(page, user);
    const [stored] = await users.accounts(user);
    const { expiresAt = 0, nextCode = '' } = stored ?? {};
    const spaced = `${nextCode.slice(0, 3)} ${nextCode.slice(3)}`;
    const next = page.getByRole('button', { name: /: copy Trello next code$/ });
    expect(await next.count()).toBe(0);

    await page.clock.pauseAt(expiresAt - 3000);
    await page.clock.runFor(1000);
    await expect.poll(() => next.textContent()).toBe(`Next ${spaced}`);
    // Speech input names a button by what it shows: the name must hold that text.
    expect(await next.getAttribute('aria-label')).toContain(`Next ${spaced}`);
    await next.click();
    await page.getByRole('status').filter({ hasText: 'Next code copied' }).waitFor();
    expect(await hostCalls(page)).toEqual([
      { command: 'writeClipboardText', args: { text: nextCode, forgetAfterSeconds: 30 } },
    ]);
    expect((await users.events(user)).map((event) => event.action)).toContain('Copied a code');

    await page.clock.runFor(3000);
    await expect.poll(() => page.locator('.otp').textContent()).toBe(spaced);
    expect(await next.count()).toBe(0);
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

/**
 * The first card's countdown `after` ms after its label changes: the label
 * and the bar's drawn length (its horizontal scale). A reading that a late
 * timer let slip past the next tick is taken again.
 */
async function countdownAfterTick(page: Page, after: number) {
  for (;;) {
    const reading = await page.evaluate(
      (delay) =>
        new Promise<{ label: string; scale: number; labelThen: string }>((resolve) => {
          const label = document.querySelector('.seconds-left') as HTMLElement;
          const bar = document.querySelector('.progress-bar') as HTMLElement;
          const observer = new MutationObserver(() => {
            observer.disconnect();
            const labelThen = label.textContent ?? '';
            setTimeout(() => {
              const scale = new DOMMatrixReadOnly(getComputedStyle(bar).transform).a;
              resolve({ label: label.textContent ?? '', scale, labelThen });
            }, delay);
          });
          observer.observe(label, { characterData: true, childList: true, subtree: true });
        }),
      after,
    );
    if (reading.label === reading.labelThen)
      return { ...reading, seconds: parseInt(reading.label) };
  }
}

describe('countdown', () => {
  it('slides the bar to the length of the label in 0.9 s after each tick', async () => {
    const page = await signedIn(await ownerWith('GitHub'));
    await page.locator('.account-card').waitFor();
    const settled = await countdownAfterTick(page, 930);
    expect(settled.scale).toBeCloseTo(settled.seconds / 30, 2);

    const halfway = await countdownAfterTick(page, 450);
    const before = halfway.seconds === 30 ? 1 : halfway.seconds + 1;
    expect(halfway.scale).toBeCloseTo((before + halfway.seconds) / 2 / 30, 1);
  });

  it('jumps the bar with the label when the system asks for less motion', async () => {
    const reduced = (page: Page) => page.emulateMedia({ reducedMotion: 'reduce' });
    const page = await signedIn(await ownerWith('GitHub'), reduced);
    await page.locator('.account-card').waitFor();
    // Well before the next tick, and a third into where a slide would be.
    const reading = await countdownAfterTick(page, 300);
    expect(reading.scale).toBeCloseTo(reading.seconds / 30, 2);
  });

  it('shows the present time on a card scrolled into view from far below', async () => {
    const names = Array.from({ length: 40 }, (_, index) => `Service ${index}`);
    const page = await signedIn(await ownerWith(...names));
    const far = page.locator('.account-card').last();
    await far.waitFor();
    // Out of view the card stands still, so let it fall a few seconds behind.
    await page.waitForTimeout(3000);
    await far.scrollIntoViewIfNeeded();
    await page.evaluate(
      () => new Promise((shown) => requestAnimationFrame(() => requestAnimationFrame(shown))),
    );
    const label = await far.locator('.seconds-left').textContent();
    // The label shows the last tick's value, which may be a second old.
    const now = 30 - (Math.floor(Date.now() / 1000) % 30);
    expect([`${now}s`, `${now === 30 ? 1 : now + 1}s`]).toContain(label);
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
