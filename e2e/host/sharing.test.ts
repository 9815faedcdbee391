// A member in the real desktop window: an account another person shares with
// codes and login details, read there and its password copied through the
// host to the desktop's clipboard.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buttonNamed, openSignedInWindow, type SignedInWindow } from './signed-in-window';

const run = promisify(execFile);

describe('a shared account in the desktop host', () => {
  let desktop: SignedInWindow;
  let driver: WebDriver;

  beforeAll(async () => {
    desktop = await openSignedInWindow('mossgate-sharing-test-');
    driver = desktop.driver;
    const { users, user } = desktop;
    const owner = await users.verified();
    await users.addAccount(owner, 'GitHub', 'JBSWY3DPEHPK3PXP');
    const [account] = await users.accounts(owner);
    const path = `/accounts/${account?.id}`;
    await users.send(owner, 'POST', `${path}/credentials`, {
      username: 'octo',
      password: 'hunter2 ключ',
      notes: '',
    });
    await users.send(owner, 'POST', `${path}/grants`, { email: user.email, access: 'both' });
  });

  afterAll(() => desktop?.stop());

  it("shows the member the owner's login details read-only and copies the password", async () => {
    // Focus reloads the vault, as coming back to the window does.
    await driver.executeScript('window.dispatchEvent(new Event("focus"))');
    await driver.findElement(By.css('[aria-label="Manage credentials"]')).click();
    await (
      await driver.wait(until.elementLocated(By.css('.credential-account-card')), 10_000)
    ).click();
    const password = await driver.wait(
      until.elementLocated(By.css('input[name="password"]')),
      10_000,
    );
    expect(await password.getAttribute('value')).toBe('hunter2 ключ');
    expect(await password.getAttribute('readonly')).not.toBeNull();

    await (await buttonNamed(driver, 'Copy password')).click();
    const notice = await driver.wait(until.elementLocated(By.css('.toast')), 10_000);
    expect(await notice.getText()).toBe('Password copied');
    const { stdout } = await run('xclip', ['-o', '-selection', 'clipboard'], {
      env: { ...process.env, DISPLAY: desktop.host.display.display },
    });
    expect(stdout).toBe('hunter2 ключ');
  });
});
