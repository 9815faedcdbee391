import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { launchBrowser } from './support/browser';
import { type CameraBrowser, launchCameraBrowser } from './support/fake-camera';
import { qrPng } from './support/qr-images';
import { signInThroughUi, waitForCurrentCode } from './support/signed-in';
import { type VaultUser, vaultUsers } from './support/vault-user';

const { appOrigin, emulatorOrigin, vaultOrigin } = inject('e2e');
const users = vaultUsers(emulatorOrigin, vaultOrigin);
const secret = 'JBSWY3DPEHPK3PXP';
let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser.close());

async function addDialog(page: Page) {
  await page.getByRole('button', { name: 'Add account' }).first().click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: 'Add an authenticator.' }).waitFor();
  return dialog;
}

async function importImage(page: Page, name: string, mimeType: string, buffer: Buffer) {
  await page.locator('.setup-file').setInputFiles({ name, mimeType, buffer });
}

async function addedShown(page: Page, user: VaultUser, name: string) {
  await page.getByRole('status').filter({ hasText: 'Authenticator added to your vault' }).waitFor();
  expect(await page.getByRole('dialog').count()).toBe(0);
  expect(await page.locator('.account-card h2').allTextContents()).toEqual([name]);
  await waitForCurrentCode(page, users, user);
}

describe('adding an authenticator', () => {
  it('saves a typed key, and the new card shows the vault service’s code', async () => {
    const user = await users.verified();
    const page = await signInThroughUi(browser, appOrigin, user);
    const dialog = await addDialog(page);
    await dialog.getByRole('button', { name: 'Enter setup key manually' }).click();
    await dialog.getByLabel('Service or platform').fill('GitHub');
    await dialog.getByLabel('Username, email, or account label').fill('ana@example.com');
    const key = dialog.getByLabel('Authenticator setup key');
    await key.fill('jbsw y3dp-ehpk 3pxp');
    expect(await key.evaluate((input: HTMLInputElement) => [input.type, input.spellcheck])).toEqual(
      ['password', false],
    );
    await dialog.getByRole('button', { name: 'Save authenticator' }).click();
    await addedShown(page, user, 'GitHub');
    const [stored] = await users.accounts(user);
    expect(stored).toMatchObject({ name: 'GitHub', login: 'ana@example.com' });
  });

  it('reads an imported QR image into the review form and saves it', async () => {
    const user = await users.verified();
    const page = await signInThroughUi(browser, appOrigin, user);
    const dialog = await addDialog(page);
    const png = await qrPng(`otpauth://totp/Figma:ana%40example.com?secret=${secret}&issuer=Figma`);
    await importImage(page, 'figma.png', 'image/png', png);
    await dialog.getByText('QR read — ready for your review').waitFor();
    expect(await dialog.getByLabel('Service or platform').inputValue()).toBe('Figma');
    expect(await dialog.getByLabel('Username, email, or account label').inputValue()).toBe(
      'ana@example.com',
    );
    await dialog.getByRole('button', { name: 'Save authenticator' }).click();
    await addedShown(page, user, 'Figma');
  });

  it.each([
    [
      'an SVG file',
      async () => ({
        name: 'code.svg',
        mimeType: 'image/svg+xml',
        buffer: Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"/>'),
      }),
      'Choose a PNG, JPEG, WebP, GIF, or BMP image smaller than 15 MB.',
    ],
    [
      'a QR code of a web address',
      async () => ({
        name: 'link.png',
        mimeType: 'image/png',
        buffer: await qrPng('https://example.com/welcome'),
      }),
      'This is not a valid authenticator QR code. Scan an otpauth setup QR or enter its key manually.',
    ],
    [
      'a damaged PNG',
      async () => ({ name: 'broken.png', mimeType: 'image/png', buffer: Buffer.from('not a png') }),
      'This image could not be opened. Try a clear PNG or JPEG of the QR code.',
    ],
  ])('explains why %s cannot be used', async (_what, file, message) => {
    const page = await signInThroughUi(browser, appOrigin, await users.verified());
    const dialog = await addDialog(page);
    const { name, mimeType, buffer } = await file();
    await importImage(page, name, mimeType, buffer);
    await expect.poll(() => dialog.getByRole('alert').textContent()).toBe(message);
    expect(await dialog.getByRole('button', { name: 'Import QR image' }).isEnabled()).toBe(true);
  });
});

describe('the camera', () => {
  let camera: CameraBrowser;
  let cameraBrowser: Browser;

  beforeAll(async () => {
    camera = await launchCameraBrowser(
      `otpauth://totp/Notion:ana%40example.com?secret=${secret}&issuer=Notion`,
    );
    cameraBrowser = camera.browser;
  });
  afterAll(() => camera.close());

  it('reads a QR code held up to the camera into the review form', async () => {
    const user = await users.verified();
    const page = await signInThroughUi(cameraBrowser, appOrigin, user, (opened) =>
      opened.context().grantPermissions(['camera'], { origin: appOrigin }),
    );
    const dialog = await addDialog(page);
    await dialog.getByRole('button', { name: 'Use camera' }).click();
    await dialog.getByText('QR read — ready for your review').waitFor({ timeout: 15_000 });
    expect(await dialog.getByLabel('Service or platform').inputValue()).toBe('Notion');
    // The run is over: no camera track is left open.
    expect(await dialog.getByLabel('QR camera preview').count()).toBe(0);
  });

  it('says so when camera access is refused', async () => {
    const page = await signInThroughUi(cameraBrowser, appOrigin, await users.verified());
    const dialog = await addDialog(page);
    await dialog.getByRole('button', { name: 'Use camera' }).click();
    await expect
      .poll(() => dialog.getByRole('alert').textContent(), { timeout: 10_000 })
      .toBe(
        'Camera access was denied. Allow it in your device settings, import a QR image, or enter the key manually.',
      );
    expect(await dialog.getByRole('button', { name: 'Use camera' }).isEnabled()).toBe(true);
  });
});
