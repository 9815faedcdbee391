// The countdown bars slide while someone uses the window and jump at each
// tick once nobody has touched it for the idle time (shortened here through
// its test setting), as they do in a background window; the next input makes
// them slide again.
import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { countdownAfterTick, sliding } from './countdown-reading';
import { windowControls } from './desktop-session';
import { openSignedInWindow, type SignedInWindow } from './signed-in-window';

let desktop: SignedInWindow;
let controls: ReturnType<typeof windowControls>;

beforeAll(async () => {
  desktop = await openSignedInWindow('mossgate-idle-motion-', {
    beforeSignIn: async (host) => {
      await host.driver.executeScript('localStorage.setItem("mossgate.idleSeconds", "3")');
    },
  });
  const { driver, users, user } = desktop;
  for (const name of ['GitHub', 'Figma']) await users.addAccount(user, name, 'JBSWY3DPEHPK3PXP');
  await driver.executeScript('window.dispatchEvent(new Event("focus"))');
  await driver.wait(async () => (await driver.findElements(By.css('.account-card'))).length === 2);
  controls = windowControls(desktop.host.display.display);
  controls.focus();
});

afterAll(async () => {
  controls?.close();
  await desktop?.stop();
});

describe('the focused window left alone', () => {
  it('slides while in use, jumps once idle, and slides again at the next input', async () => {
    const { driver } = desktop;
    controls.movePointer();
    expect(sliding(await countdownAfterTick(driver))).toBe(true);

    // No input now: after the idle time the bar sits on each new length at the tick.
    await driver.wait(async () => !sliding(await countdownAfterTick(driver)), 8000);
    const idle = await countdownAfterTick(driver);
    expect(idle.scale).toBeCloseTo(idle.seconds / 30, 3);

    controls.movePointer();
    expect(sliding(await countdownAfterTick(driver))).toBe(true);
  });
});
