// Signing in through the UI, and reading the code a card shows, for every
// end-to-end file that starts on the dashboard.
import type { Browser, Page } from 'playwright-core';
import { expect } from 'vitest';
import { openHostedPage } from './browser';
import type { VaultUser, vaultUsers } from './vault-user';

/** A fresh hosted page signed in as `user`, on the dashboard. */
export async function signInThroughUi(
  browser: Browser,
  appOrigin: string,
  user: VaultUser,
  prepare: (page: Page) => Promise<void> = async () => undefined,
): Promise<Page> {
  const page = await openHostedPage(browser);
  await prepare(page);
  await page.goto(`${appOrigin}/#/login`);
  await page.getByLabel('Email address', { exact: true }).fill(user.email);
  await page.getByLabel('Password', { exact: true }).fill(user.password);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await page.locator('.app-shell').waitFor();
  return page;
}

/**
 * Waits until the card at `index` shows the code the vault service gives now,
 * at least 4 s before the window's end so that it cannot expire under the
 * test, and returns it. Until the reload at a window's start lands, a card
 * may still show the last window's code.
 */
export async function waitForCurrentCode(
  page: Page,
  users: ReturnType<typeof vaultUsers>,
  user: VaultUser,
  index = 0,
): Promise<string> {
  while (30 - (Math.floor(Date.now() / 1000) % 30) < 4) await page.waitForTimeout(500);
  const stored = (await users.accounts(user))[index];
  const code = stored?.code ?? '';
  await expect
    .poll(() => page.locator('.otp').nth(index).textContent(), { timeout: 5000 })
    .toBe(`${code.slice(0, 3)} ${code.slice(3)}`);
  return code;
}
