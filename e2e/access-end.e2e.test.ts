// Two people, each in a browser context of their own: a grant for one hour
// shows its end to both, the member leaves, and the owner sees them go.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, expect, inject, it } from 'vitest';
import { launchBrowser } from './support/browser';
import { signInThroughUi } from './support/signed-in';
import { vaultUsers } from './support/vault-user';

const { appOrigin, emulatorOrigin, vaultOrigin } = inject('e2e');
const users = vaultUsers(emulatorOrigin, vaultOrigin);
let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser.close());

/** Window focus reloads the vault, as coming back to the app does. */
const refocus = (page: Page) => page.evaluate(() => window.dispatchEvent(new Event('focus')));

const noticeShown = (page: Page, text: string) =>
  page.locator('.toast').filter({ hasText: text }).waitFor();

const dock = (page: Page, name: string) =>
  page.getByRole('navigation', { name: 'App navigation' }).getByRole('button', { name });

/** The end as the page's own locale writes it, with or without the time. */
const shownEnd = (page: Page, end: number, withTime: boolean) =>
  page.evaluate(
    ([at, time]) =>
      new Intl.DateTimeFormat(
        undefined,
        time ? { dateStyle: 'medium', timeStyle: 'short' } : { dateStyle: 'medium' },
      ).format(at as number),
    [end, withTime] as const,
  );

it('shows a one-hour grant’s end on both sides, and the owner sees the member leave', async () => {
  const owner = await users.verified();
  const member = await users.verified();
  await users.addAccount(owner, 'GitHub', 'JBSWY3DPEHPK3PXP');
  const [ownerPage, memberPage] = await Promise.all([
    signInThroughUi(browser, appOrigin, owner),
    signInThroughUi(browser, appOrigin, member),
  ]);

  const before = Date.now();
  await dock(ownerPage, 'Shared access').click();
  await ownerPage.locator('.access-row').getByRole('button', { name: 'Manage access' }).click();
  const dialog = ownerPage.getByRole('dialog');
  await dialog.getByLabel('Add a person').fill(member.email);
  await dialog.getByLabel('For how long').selectOption({ label: 'For 1 hour' });
  await dialog.getByRole('button', { name: 'Share read-only access' }).click();
  await noticeShown(ownerPage, 'Tokens-only access saved');

  const [granted] = (await users.accounts(owner)) as unknown as {
    grantExpiry: Record<string, number>;
  }[];
  const end = granted?.grantExpiry[member.email] ?? 0;
  expect(end).toBeGreaterThanOrEqual(before + 3_600_000);
  expect(end).toBeLessThanOrEqual(Date.now() + 3_600_000);
  await dialog
    .locator('.member-end')
    .filter({ hasText: `until ${await shownEnd(ownerPage, end, true)}` })
    .waitFor();
  await ownerPage.keyboard.press('Escape');

  await refocus(memberPage);
  const members = memberPage.locator('.account-card .members');
  await members
    .filter({ hasText: `Shared with you until ${await shownEnd(memberPage, end, false)}` })
    .waitFor();

  await members.click();
  const sharing = memberPage.getByRole('dialog');
  await sharing.getByRole('button', { name: 'Leave this account' }).click();
  await sharing.getByRole('button', { name: 'Leave account' }).click();
  await noticeShown(memberPage, 'You left the account');
  await sharing.getByText('This account is no longer available.').waitFor();
  await memberPage.keyboard.press('Escape');
  await expect.poll(() => memberPage.locator('.account-card').count()).toBe(0);

  await refocus(ownerPage);
  await dock(ownerPage, 'Activity log').click();
  await ownerPage
    .locator('.event-row strong')
    .filter({ hasText: `${member.email} left the account` })
    .waitFor();
});
