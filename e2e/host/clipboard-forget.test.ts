// Codes copied in the real desktop window leave the desktop's clipboard after
// the forget delay (shortened here through its test setting) if it still holds
// them, whichever program holds them by then; what the person copied since
// stays, and so does a copy made with the setting off.
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buttonNamed, openSignedInWindow, type SignedInWindow } from './signed-in-window';

const run = promisify(execFile);
const forgetSeconds = 3;

let desktop: SignedInWindow;

beforeAll(async () => {
  desktop = await openSignedInWindow('mossgate-clipboard-forget-', {
    beforeSignIn: async (host) => {
      await host.driver.executeScript(
        `localStorage.setItem("mossgate.clearCopiesSeconds", "${forgetSeconds}")`,
      );
    },
  });
  const { driver, users, user } = desktop;
  await users.addAccount(user, 'GitHub', 'JBSWY3DPEHPK3PXP');
  await driver.executeScript('window.dispatchEvent(new Event("focus"))');
  await driver.wait(async () => (await driver.findElements(By.css('.account-card'))).length === 1);
});

afterAll(() => desktop?.stop());

const env = () => ({ ...process.env, DISPLAY: desktop.host.display.display });

/** The clipboard's text, or "" when nobody holds the clipboard. */
async function clipboard(): Promise<string> {
  return run('xclip', ['-o', '-selection', 'clipboard'], { env: env() }).then(
    ({ stdout }) => stdout,
    () => '',
  );
}

/** Puts `text` on the clipboard as another program; xclip serves it until someone takes over. */
async function copyElsewhere(text: string): Promise<void> {
  const xclip = spawn('xclip', ['-selection', 'clipboard', '-quiet'], {
    env: env(),
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  xclip.stdin.end(text);
  await expect.poll(clipboard).toBe(text);
}

/** Copies the card's current code with its button and returns what reached the clipboard. */
async function copyCode(): Promise<string> {
  const { driver, users, user } = desktop;
  // Clear of a window's last seconds, where the code could expire under the click.
  while (30 - (Math.floor(Date.now() / 1000) % 30) < 4) await driver.sleep(500);
  // A tick late across a window's start skips that reload; the focus event reloads.
  await driver.executeScript('window.dispatchEvent(new Event("focus"))');
  const code = (await users.accounts(user))[0]?.code ?? '';
  await driver.wait(
    async () =>
      (await driver.findElement(By.css('.otp')).getText()) ===
      `${code.slice(0, 3)} ${code.slice(3)}`,
    5000,
  );
  await (await driver.findElement(By.css('button[aria-label="Copy GitHub code"]'))).click();
  await expect.poll(clipboard).toBe(code);
  return code;
}

const afterForgetDelay = () => desktop.driver.sleep((forgetSeconds + 2) * 1000);

describe('the clipboard after a copy', () => {
  it('is cleared once the delay has passed if it still holds the code', async () => {
    await copyCode();
    await expect.poll(clipboard, { timeout: (forgetSeconds + 5) * 1000 }).toBe('');
  });

  it('keeps what was copied elsewhere since', async () => {
    await copyCode();
    await copyElsewhere('my own notes');
    await afterForgetDelay();
    expect(await clipboard()).toBe('my own notes');
  });

  it('is cleared when another program has taken the code over, as clipboard managers do', async () => {
    const code = await copyCode();
    await copyElsewhere(code);
    await expect.poll(clipboard, { timeout: (forgetSeconds + 5) * 1000 }).toBe('');
  });

  it('keeps the code when the setting is off', async () => {
    const { driver } = desktop;
    const dock = await driver.findElement(By.css('nav[aria-label="App navigation"]'));
    await (await buttonNamed(dock, 'Settings')).click();
    const toggle = await driver.findElement(
      By.css('[aria-label="Clear copied codes and passwords after 30 seconds"]'),
    );
    await toggle.click();
    expect(await toggle.getAttribute('aria-checked')).toBe('false');
    await (await buttonNamed(dock, 'Accounts')).click();
    const code = await copyCode();
    await afterForgetDelay();
    expect(await clipboard()).toBe(code);
  });
});
