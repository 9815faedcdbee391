import type { Browser, Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { base32Encode } from '../ui/enrolment/test-support/base32';
import { transferPayload, transferUri } from '../ui/enrolment/test-support/transfer-payload';
import { hostCalls, launchBrowser } from './support/browser';
import { type CameraBrowser, launchCameraBrowser } from './support/fake-camera';
import { signInThroughUi } from './support/signed-in';
import { type VaultUser, vaultUsers } from './support/vault-user';

const { appOrigin, emulatorOrigin, vaultOrigin } = inject('e2e');
const users = vaultUsers(emulatorOrigin, vaultOrigin);
let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser.close());

/** A Base32 key of ten bytes that differs for every `n`. */
const keyOf = (n: number) =>
  base32Encode(new Uint8Array([n >> 8, n & 255, 1, 2, 3, 4, 5, 6, 7, 8]));

async function openImport(page: Page): Promise<Locator> {
  await page.getByRole('button', { name: 'Settings' }).first().click();
  await page.getByRole('button', { name: 'Import', exact: true }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: 'Import accounts.' }).waitFor();
  return dialog;
}

async function chooseFile(page: Page, name: string, text: string) {
  await page
    .getByLabel('Choose export file')
    .setInputFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
}

/** Name and code of each account the vault gives `user` now. */
async function codesOf(user: VaultUser) {
  const accounts = await users.accounts(user);
  return new Map(accounts.map((account) => [`${account.name}|${account.login}`, account.code]));
}

describe('importing accounts', () => {
  it('previews a file, sends it in parts with a progress bar, and sums up', async () => {
    const user = await users.verified();
    await users.addAccount(user, 'GitHub', 'JBSWY3DPEHPK3PXP');
    const page = await signInThroughUi(browser, appOrigin, user);
    // Each part waits a little, so the progress can be seen between them.
    await page.route('**/api/accounts/import', async (route) => {
      await new Promise((resolve) => setTimeout(resolve, 700));
      await route.continue();
    });
    const many = Array.from({ length: 130 }, (_, n) => ({
      type: 'totp',
      name: `user${n}`,
      issuer: `Service ${n}`,
      info: { secret: keyOf(n), algo: 'SHA1', digits: 6, period: 30 },
    }));
    const aegis = {
      version: 1,
      header: { slots: null, params: null },
      db: {
        version: 2,
        entries: [
          {
            type: 'totp',
            name: 'github@example.com',
            issuer: 'GitHub',
            info: { secret: 'GEZDGNBVGY3TQOJQ', algo: 'SHA1', digits: 6, period: 30 },
          },
          {
            type: 'hotp',
            name: 'ana',
            issuer: 'Counter',
            info: { secret: 'MFRGGZDFMZTWQ2LK', algo: 'SHA1', digits: 6, counter: 1 },
          },
          {
            type: 'totp',
            name: 'ana',
            issuer: '',
            info: { secret: 'ONSWG4TFOQYTEMZU', algo: 'SHA1', digits: 6, period: 30 },
          },
          ...many,
        ],
      },
    };
    const dialog = await openImport(page);
    await chooseFile(page, 'aegis-export.json', JSON.stringify(aegis));
    await dialog.getByRole('table').waitFor();
    const statuses = await dialog.locator('.import-status').allTextContents();
    expect(statuses.slice(0, 4)).toEqual([
      'Already in your vault',
      'Not supported',
      'Needs a fix',
      'Ready',
    ]);
    expect(await dialog.getByRole('checkbox', { name: 'Import GitHub' }).isChecked()).toBe(false);
    // The nameless row is corrected in place and joins the import.
    await dialog.getByLabel('Service of row 3').fill('Acme');
    await dialog.getByLabel('Collection for every account').selectOption('Personal');
    await dialog.getByRole('button', { name: 'Import 131 accounts' }).click();

    const progress = dialog.getByRole('progressbar', { name: 'Import progress' });
    await expect.poll(() => progress.getAttribute('aria-valuenow')).toBe('100');
    expect(await progress.getAttribute('aria-valuemax')).toBe('131');
    await dialog.getByRole('heading', { name: 'Added 131 accounts to your vault.' }).waitFor();
    expect(await dialog.locator('.import-skipped li').allTextContents()).toEqual([
      '1 skipped — Already in your vault',
      expect.stringMatching(/^1 skipped — /),
    ]);
    await dialog.getByRole('button', { name: 'Done' }).click();
    await page.getByRole('button', { name: 'Accounts' }).first().click();
    await page.locator('.account-card h2', { hasText: 'Acme' }).waitFor();

    const stored = await users.accounts(user);
    expect(stored).toHaveLength(132);
    expect(stored.find((account) => account.name === 'Acme')).toMatchObject({
      login: 'ana',
      category: 'Personal',
    });
  });
});

describe('a transfer batch through the camera', () => {
  let camera: CameraBrowser;
  let cameraBrowser: Browser;
  const codes = [0, 1, 2].map((index) =>
    transferUri(
      transferPayload(
        [
          {
            secret: new Uint8Array([index + 1, 9, 8, 7, 6, 5, 4, 3, 2, 1]),
            issuer: `Phone ${index + 1}`,
            name: 'ana',
          },
        ],
        { size: 3, index, id: 4242 },
      ),
    ),
  );

  beforeAll(async () => {
    camera = await launchCameraBrowser(codes);
    cameraBrowser = camera.browser;
  });
  afterAll(() => camera.close());

  it('goes from the add dialog to the import, which reads the other codes and adds all three', async () => {
    const user = await users.verified();
    const page = await signInThroughUi(cameraBrowser, appOrigin, user, (opened) =>
      opened.context().grantPermissions(['camera'], { origin: appOrigin }),
    );
    await page.getByRole('button', { name: 'Add account' }).first().click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('button', { name: 'Use camera' }).click();
    await dialog.getByRole('heading', { name: 'Import accounts.' }).waitFor({ timeout: 15_000 });
    await dialog.getByText(/Read 1 of 3 transfer codes/).waitFor();
    await dialog.getByRole('button', { name: 'Scan transfer codes' }).click();
    await dialog.getByRole('table').waitFor({ timeout: 20_000 });
    expect((await dialog.locator('tbody tr td:nth-child(2)').allTextContents()).sort()).toEqual([
      'Phone 1',
      'Phone 2',
      'Phone 3',
    ]);
    await dialog.getByRole('button', { name: 'Import 3 accounts' }).click();
    await dialog.getByRole('heading', { name: 'Added 3 accounts to your vault.' }).waitFor();
    expect((await users.accounts(user)).map((account) => account.name).sort()).toEqual([
      'Phone 1',
      'Phone 2',
      'Phone 3',
    ]);
  });
});

describe('exporting and importing again', () => {
  it('gives another user the same codes from an encrypted backup', async () => {
    const owner = await users.verified();
    await users.addAccount(owner, 'GitHub', 'JBSWY3DPEHPK3PXP');
    await users.addAccount(owner, 'Figma', 'GEZDGNBVGY3TQOJQ');
    const page = await signInThroughUi(browser, appOrigin, owner);
    await page.getByRole('button', { name: 'Settings' }).first().click();
    await page.getByRole('button', { name: 'Export', exact: true }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel('Backup password', { exact: true }).fill('a long backup password');
    await dialog.getByLabel('Repeat the backup password').fill('a long backup password');
    await dialog.getByLabel('Confirm your password', { exact: true }).fill(owner.password);
    await dialog.getByRole('button', { name: 'Export and save' }).click();
    await page
      .getByRole('status')
      .filter({ hasText: 'Exported 2 accounts to mossgate-backup-' })
      .waitFor({ timeout: 20_000 });
    const saved = (await hostCalls(page)).find((call) => call.command === 'saveTextFile');
    const backup = String(saved?.args.text);
    expect(backup).not.toContain('JBSWY3DPEHPK3PXP');

    const other = await users.verified();
    const second = await signInThroughUi(browser, appOrigin, other);
    const importing = await openImport(second);
    await chooseFile(second, 'backup.json', backup);
    await importing.getByLabel('Password of this file').fill('a long backup password');
    await importing.getByRole('button', { name: 'Open file' }).click();
    await importing.getByRole('button', { name: 'Import 2 accounts' }).click({ timeout: 20_000 });
    await importing.getByRole('heading', { name: 'Added 2 accounts to your vault.' }).waitFor();

    // Both vault reads fall in one 30-second window, or the pair is taken again.
    for (let attempt = 0; ; attempt += 1) {
      const [mine, theirs] = await Promise.all([codesOf(owner), codesOf(other)]);
      if (attempt < 2 && [...mine.keys()].some((key) => mine.get(key) !== theirs.get(key)))
        continue;
      expect(theirs).toEqual(mine);
      break;
    }
  });
});
