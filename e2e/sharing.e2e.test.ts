// Two people, each in a browser context of their own, sharing one account:
// codes first, then the login details on request, then less, then nothing.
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

const signedIn = (user: VaultUser) => signInThroughUi(browser, appOrigin, user);

/** Window focus reloads the vault, as coming back to the app does. */
const refocus = (page: Page) => page.evaluate(() => window.dispatchEvent(new Event('focus')));

const noticeShown = (page: Page, text: string) =>
  page.locator('.toast').filter({ hasText: text }).waitFor();

const dock = (page: Page, name: string) =>
  page.getByRole('navigation', { name: 'App navigation' }).getByRole('button', { name });

/** The share dialog of the only account, opened from the "Shared access" section. */
async function openSharing(page: Page, action: string) {
  await dock(page, 'Shared access').click();
  await page.locator('.access-row').getByRole('button', { name: action }).click();
  return page.getByRole('dialog');
}

async function shareWith(page: Page, email: string) {
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel('Add a person').fill(email);
  await dialog.getByRole('button', { name: 'Share read-only access' }).click();
}

describe('sharing an account between two people', () => {
  it('goes from codes to login details on request, back to codes, and to nothing', async () => {
    const owner = await users.verified();
    const member = await users.verified();
    await users.addAccount(owner, 'GitHub', 'JBSWY3DPEHPK3PXP');
    const [ownerPage, memberPage] = await Promise.all([signedIn(owner), signedIn(member)]);

    // The owner keeps login details with the account.
    await dock(ownerPage, 'Manage credentials').click();
    await ownerPage.locator('.credential-account-card').filter({ hasText: 'GitHub' }).click();
    await ownerPage.getByLabel('Username or email').fill('octo');
    await ownerPage.getByLabel('Password', { exact: true }).fill('hunter2 secret');
    await ownerPage.getByRole('button', { name: 'Save credentials' }).click();
    await noticeShown(ownerPage, 'Credentials saved securely');

    // Codes only: the member sees the owner's code and no login details.
    await openSharing(ownerPage, 'Manage access');
    await shareWith(ownerPage, ` ${member.email.toUpperCase()} `);
    await noticeShown(ownerPage, 'Tokens-only access saved');
    await ownerPage.getByLabel(`Access for ${member.email}`).waitFor();
    await ownerPage.keyboard.press('Escape');

    await refocus(memberPage);
    const memberCode = await waitForCurrentCode(memberPage, users, member);
    const [ownerAccount] = await users.accounts(owner);
    expect(memberCode).toBe(ownerAccount?.code);
    await dock(memberPage, 'Manage credentials').click();
    const card = memberPage.locator('.credential-account-card').filter({ hasText: 'GitHub' });
    expect(await card.textContent()).toContain('Tokens only · Request credentials');
    await card.click();
    expect(await memberPage.getByLabel('Password', { exact: true }).count()).toBe(0);

    // The member asks; the owner sees the request and approves it.
    await memberPage.getByRole('button', { name: 'Request credentials' }).click();
    await noticeShown(memberPage, 'Credential request sent to the owner');
    await memberPage.getByRole('button', { name: 'Awaiting owner approval' }).waitFor();
    expect(
      await memberPage.getByRole('button', { name: 'Awaiting owner approval' }).isDisabled(),
    ).toBe(true);

    await refocus(ownerPage);
    await ownerPage.getByLabel('1 pending credential requests').waitFor();
    await dock(ownerPage, 'Shared access').click();
    expect(await ownerPage.locator('.pending-requests').textContent()).toBe(
      '1 pending credential request · Review an account below to approve or decline.',
    );
    const sharing = await openSharing(ownerPage, 'Review requests');
    await sharing.getByRole('button', { name: 'Approve' }).click();
    await noticeShown(ownerPage, 'Request approved');
    await ownerPage.keyboard.press('Escape');

    // Read-only login details, and the password copied through the host.
    await refocus(memberPage);
    const password = memberPage.getByLabel('Password', { exact: true });
    await password.waitFor();
    expect(await memberPage.getByLabel('Username or email').inputValue()).toBe('octo');
    expect(await password.inputValue()).toBe('hunter2 secret');
    expect(await password.getAttribute('readonly')).not.toBeNull();
    expect(await memberPage.getByRole('button', { name: 'Save credentials' }).count()).toBe(0);
    await memberPage.getByRole('button', { name: 'Copy password' }).click();
    await noticeShown(memberPage, 'Password copied');
    expect(await hostCalls(memberPage)).toContainEqual({
      command: 'writeClipboardText',
      args: { text: 'hunter2 secret', forgetAfterSeconds: 30 },
    });

    // Back to codes only: the form goes with the next reload.
    await openSharing(ownerPage, 'Manage access');
    await ownerPage.getByLabel(`Access for ${member.email}`).selectOption('tokens');
    await noticeShown(ownerPage, 'Tokens-only access saved');
    await refocus(memberPage);
    await memberPage.getByRole('button', { name: 'Request credentials' }).waitFor();
    expect(await password.count()).toBe(0);

    // Revoked: the member's card is gone.
    await ownerPage.getByRole('dialog').getByRole('button', { name: 'Revoke access' }).click();
    await noticeShown(ownerPage, 'All access revoked');
    await dock(memberPage, 'Accounts').click();
    await refocus(memberPage);
    await expect.poll(() => memberPage.locator('.account-card').count()).toBe(0);
  });

  it("shows why a grant is refused: the owner's own address, a malformed one, one already in", async () => {
    const owner = await users.verified();
    const member = await users.verified();
    await users.addAccount(owner, 'Figma', 'JBSWY3DPEHPK3PXP');
    const page = await signedIn(owner);
    const dialog = await openSharing(page, 'Manage access');
    const alert = dialog.getByRole('alert');

    await shareWith(page, owner.email.toUpperCase());
    expect(await alert.textContent()).toBe('Enter another person’s email address.');

    await shareWith(page, 'not-an-address');
    const field = dialog.getByLabel('Add a person');
    expect(await field.evaluate((input: HTMLInputElement) => input.validity.valid)).toBe(false);
    expect(await alert.textContent()).toBe('Enter another person’s email address.');

    await shareWith(page, member.email);
    await noticeShown(page, 'Tokens-only access saved');
    await dialog.getByLabel(`Access for ${member.email}`).waitFor();
    await shareWith(page, member.email);
    await alert.filter({ hasText: 'This person already has this access.' }).waitFor();
    expect(await field.inputValue()).toBe(member.email);
  });
});
