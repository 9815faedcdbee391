// Adding an authenticator in the real host under Xvfb, signed in against a
// real identity emulator and vault service.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { qrPng } from '../support/qr-images';
import { buttonNamed, openSignedInWindow, type SignedInWindow } from './signed-in-window';

describe('adding an authenticator in the desktop host', () => {
  let desktop: SignedInWindow;
  let driver: WebDriver;
  const field = (label: string) => desktop.field(label);

  beforeAll(async () => {
    desktop = await openSignedInWindow('mossgate-enrolment-test-');
    driver = desktop.driver;
  });

  afterAll(() => desktop?.stop());

  async function openAddDialog(): Promise<WebElement> {
    await driver.findElement(By.css('.dock-add')).click();
    return driver.wait(until.elementLocated(By.css('[role="dialog"]')), 5000);
  }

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
    const file = join(desktop.home.path, 'setup.png');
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
