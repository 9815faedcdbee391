// The dashboard's keys in the real desktop window: WebKitGTK names the
// platform, delivers the keys to the page, and a code copied with Enter on a
// card reaches the desktop's clipboard; Control+C there copies it as well.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { By, Key, until, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openSignedInWindow, type SignedInWindow } from './signed-in-window';

const run = promisify(execFile);

describe('the dashboard’s keys in the desktop host', () => {
  let desktop: SignedInWindow;
  let driver: WebDriver;

  beforeAll(async () => {
    desktop = await openSignedInWindow('mossgate-keyboard-test-');
    driver = desktop.driver;
    await desktop.users.addAccount(desktop.user, 'GitHub', 'JBSWY3DPEHPK3PXP');
    // Focus reloads the vault, as coming back to the window does.
    await driver.executeScript('window.dispatchEvent(new Event("focus"))');
    await driver.wait(until.elementLocated(By.css('.account-card')), 10_000);
  });

  afterAll(() => desktop?.stop());

  const press = (...keys: string[]) =>
    driver
      .actions({ async: true })
      .sendKeys(...keys)
      .perform();
  const commandWith = (key: string) =>
    driver.actions({ async: true }).keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
  const focused = () =>
    driver.executeScript<string>(
      'const el = document.activeElement; return el.getAttribute("aria-label") ?? el.className;',
    );

  it('names Ctrl in the search hint, and "/" reaches the search', async () => {
    expect(await driver.findElement(By.css('.search-box kbd')).getText()).toBe('Ctrl K');
    await press('/');
    expect(await focused()).toBe('Search accounts');
    // Typed in the search, "/" is a character; Escape takes it away again.
    await press('/');
    expect(await driver.findElement(By.css('.search-box input')).getAttribute('value')).toBe('/');
    await press(Key.ESCAPE);
    expect(await driver.findElement(By.css('.search-box input')).getAttribute('value')).toBe('');
  });

  it('copies the focused card’s code to the desktop’s clipboard on Enter', async () => {
    const { users, user } = desktop;
    while (30 - (Math.floor(Date.now() / 1000) % 30) < 4) await driver.sleep(500);
    const code = (await users.accounts(user))[0]?.code ?? '';
    await driver.wait(async () => {
      const shown = await driver.findElement(By.css('.otp')).getText();
      return shown === `${code.slice(0, 3)} ${code.slice(3)}`;
    }, 5000);
    await commandWith('k');
    await press(Key.TAB);
    expect(await focused()).toBe('account-card');
    await press(Key.ENTER);
    const notice = await driver.wait(until.elementLocated(By.css('.toast')), 10_000);
    expect(await notice.getText()).toBe('Code copied');
    const { stdout } = await run('xclip', ['-o', '-selection', 'clipboard'], {
      env: { ...process.env, DISPLAY: desktop.host.display.display },
    });
    expect(stdout).toBe(code);

    // Control+C on the card reaches the page too, not only the web view's own copy.
    await driver.wait(until.stalenessOf(notice), 10_000);
    await commandWith('c');
    const again = await driver.wait(until.elementLocated(By.css('.toast')), 10_000);
    expect(await again.getText()).toBe('Code copied');
  });

  it('opens the shortcuts on "?" and closes them on Escape', async () => {
    await press('?');
    const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 5000);
    expect(await dialog.findElement(By.css('h2')).getText()).toBe('Keyboard shortcuts');
    expect(await dialog.findElement(By.css('dt kbd')).getText()).toBe('Ctrl K');
    await press(Key.ESCAPE);
    await driver.wait(until.stalenessOf(dialog), 5000);
    expect(await focused()).toBe('account-card');
  });
});
