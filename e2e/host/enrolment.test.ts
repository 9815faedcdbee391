// Adding an authenticator in the real host under Xvfb, signed in against a
// real identity emulator and vault service. The host's bundle has the local
// profile's addresses compiled in, so both listen there; the test layer runs
// in a network namespace of its own, where those ports are always free.
import { rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startIdentityEmulator } from '../../scripts/lib/identity-emulator';
import { startVault } from '../../scripts/lib/vault-service';
import { apiOrigin, buildSettings } from '../../ui/service/index';
import { qrPng } from '../support/qr-images';
import { vaultUsers } from '../support/vault-user';
import { launchDrivenHost, temporaryFolder, type DrivenHost } from './desktop-session';

const portOf = (origin: string) => Number(new URL(origin).port);

describe('adding an authenticator in the desktop host', () => {
  const home = temporaryFolder('mossgate-enrolment-test-');
  const stops: (() => Promise<unknown>)[] = [];
  let host: DrivenHost;
  let driver: WebDriver;

  beforeAll(async () => {
    const emulator = await startIdentityEmulator({
      port: portOf(buildSettings.FIREBASE_AUTH_EMULATOR_URL ?? ''),
    });
    stops.push(() => emulator.stop());
    const vault = await startVault({
      emulatorOrigin: emulator.origin,
      port: portOf(apiOrigin(buildSettings)),
      args: ['--token-cache-seconds', '0'],
    });
    stops.push(async () => {
      await vault.stop();
      rmSync(vault.dataDir, { recursive: true, force: true });
    });
    const user = await vaultUsers(emulator.origin, vault.origin).verified();

    host = await launchDrivenHost({ XDG_DATA_HOME: home.path });
    driver = host.driver;
    await field('Email address').then((input) => input.sendKeys(user.email));
    await field('Password').then((input) => input.sendKeys(user.password));
    await driver.findElement(By.css('form button[type="submit"]')).click();
    await driver.wait(until.elementLocated(By.css('.app-shell')), 20_000);
  });

  afterAll(async () => {
    await host?.stop();
    for (const stop of stops.reverse()) await stop();
    home.remove();
  });

  /** The input labelled `label`, by its label element or its own accessible label. */
  async function field(label: string): Promise<WebElement> {
    const inputs = await driver.wait(until.elementsLocated(By.css('input, select')), 15_000);
    for (const input of inputs) {
      const name = (await driver.executeScript(
        'const el = arguments[0]; return el.getAttribute("aria-label") ?? el.labels?.[0]?.textContent?.trim() ?? "";',
        input,
      )) as string;
      if (name === label) return input;
    }
    throw new Error(`no field labelled "${label}"`);
  }

  async function openAddDialog(): Promise<WebElement> {
    await driver.findElement(By.css('.dock-add')).click();
    return driver.wait(until.elementLocated(By.css('[role="dialog"]')), 5000);
  }

  const buttonNamed = (dialog: WebElement, name: string) =>
    dialog.findElement(By.xpath(`.//button[normalize-space(.)="${name}"]`));

  it('saves a typed key, and the new card appears with a live code', async () => {
    const dialog = await openAddDialog();
    await (await buttonNamed(dialog, 'Enter setup key manually')).click();
    await (await field('Service or platform')).sendKeys('GitHub');
    await (await field('Username, email, or account label')).sendKeys('ana@example.com');
    await (await field('Authenticator setup key')).sendKeys('jbsw y3dp ehpk 3pxp');
    await (await buttonNamed(dialog, 'Save authenticator')).click();
    const notice = await driver.wait(until.elementLocated(By.css('.toast')), 10_000);
    expect(await notice.getText()).toBe('Authenticator added to your vault');
    expect(await driver.findElements(By.css('[role="dialog"]'))).toHaveLength(0);
    const card = await driver.wait(until.elementLocated(By.css('.account-card')), 5000);
    expect(await card.findElement(By.css('h2')).getText()).toBe('GitHub');
    expect(await card.findElement(By.css('.otp')).getText()).toMatch(/^\d{3} \d{3}$/);
  });

  it('reads a QR image chosen in the file input into the review form', async () => {
    const file = join(home.path, 'setup.png');
    writeFileSync(
      file,
      await qrPng('otpauth://totp/Figma:ana%40example.com?secret=JBSWY3DPEHPK3PXP&issuer=Figma'),
    );
    const dialog = await openAddDialog();
    await dialog.findElement(By.css('.setup-file')).sendKeys(file);
    const found = await driver.wait(until.elementLocated(By.css('.setup-found')), 15_000);
    expect(await found.getText()).toBe('QR read — ready for your review');
    expect(await (await field('Service or platform')).getAttribute('value')).toBe('Figma');
    await dialog.findElement(By.css('.modal-close')).click();
  });

  it('shows the camera preview or says the camera is unavailable, and never hangs', async () => {
    const dialog = await openAddDialog();
    await (await buttonNamed(dialog, 'Use camera')).click();
    const outcome = await driver.wait(async () => {
      const hint = await dialog.findElements(By.css('.camera-hint'));
      const text = hint[0] ? await hint[0].getText() : '';
      if (text === 'Keep the QR inside the frame') return 'preview';
      const alert = await dialog.findElements(By.css('[role="alert"]'));
      return alert[0] ? await alert[0].getText() : false;
    }, 15_000);
    // mossgate-automation has WebKit's stand-in camera, so the preview is what shows here.
    expect(outcome).toBe('preview');
    const playing = await driver.executeScript(
      'const video = document.querySelector(".setup-camera video"); return [video.videoWidth, video.paused, video.srcObject.getVideoTracks()[0].readyState];',
    );
    expect(playing).toEqual([1280, false, 'live']);
    await (await buttonNamed(dialog, 'Stop camera')).click();
    expect(
      await driver.executeScript('return document.querySelector(".setup-camera video").srcObject'),
    ).toBeNull();
  });
});
