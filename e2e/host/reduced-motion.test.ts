// The signed-in dashboard in the real host with the desktop's animations off
// and on. WebKitGTK answers `prefers-reduced-motion` from GTK's
// gtk-enable-animations setting, which GTK reads from
// $XDG_CONFIG_HOME/gtk-3.0/settings.ini when no settings daemon overrides it
// (none runs under Xvfb). Without motion nothing may slide or fade: the
// countdown bars jump to their new length at each tick.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Origin, until, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { countdownAfterTick, sliding } from './countdown-reading';
import { temporaryFolder, windowControls } from './desktop-session';
import { openSignedInWindow, type SignedInWindow } from './signed-in-window';

const accountNames = ['GitHub', 'Figma', 'Slack', 'Notion'];

interface Motion {
  /** CSSAnimation, CSSTransition, or Animation for one started from script. */
  readonly kind: string;
  /** The keyframes' or the property's name, for the CSS ones. */
  readonly name: string;
  readonly target: string;
}

// Runs in the page: what runs now, and what started since the recorder was set.
const pageMotion = `
  const describe = (element) =>
    element instanceof Element ? element.tagName.toLowerCase() + '.' + (element.getAttribute('class') ?? '') : '';
  const running = () => document.getAnimations()
    .filter((animation) => animation.playState === 'running')
    .map((animation) => ({
      kind: animation.constructor.name,
      name: animation.animationName ?? animation.transitionProperty ?? '',
      target: describe(animation.effect?.target),
    }));
  const record = () => {
    const started = [];
    const note = (event) => started.push({
      kind: event.type,
      name: event.animationName ?? event.propertyName ?? '',
      target: describe(event.target),
    });
    for (const type of ['animationstart', 'transitionrun']) document.addEventListener(type, note, true);
    return () => {
      for (const type of ['animationstart', 'transitionrun']) document.removeEventListener(type, note, true);
      return started;
    };
  };
`;

const modes = [
  { animations: 'off', enabled: 0, reduced: true },
  { animations: 'on', enabled: 1, reduced: false },
];

describe.each(modes)('the dashboard with GTK animations $animations', ({ enabled, reduced }) => {
  let desktop: SignedInWindow;
  let driver: WebDriver;
  const config = temporaryFolder('mossgate-motion-config-');

  /** Without motion nothing moves; with it, something does, so the check is not vacuous. */
  const expectMotion = (motions: readonly Motion[]) => {
    if (reduced) expect(motions).toEqual([]);
    else expect(motions).not.toEqual([]);
  };
  const mode = `animations ${reduced ? 'off' : 'on'}`;
  const list = (motions: readonly Motion[]) =>
    motions.map((motion) => `${motion.kind} ${motion.name} on ${motion.target}`).join(', ') ||
    'nothing';

  beforeAll(async () => {
    mkdirSync(join(config.path, 'gtk-3.0'));
    writeFileSync(
      join(config.path, 'gtk-3.0', 'settings.ini'),
      `[Settings]\ngtk-enable-animations=${enabled}\n`,
    );
    desktop = await openSignedInWindow('mossgate-motion-test-', {
      env: { XDG_CONFIG_HOME: config.path },
    });
    driver = desktop.driver;
    const { users, user } = desktop;
    for (const name of accountNames) await users.addAccount(user, name, 'JBSWY3DPEHPK3PXP');
    // Focus reloads the vault, as coming back to the window does.
    await driver.executeScript('window.dispatchEvent(new Event("focus"))');
    await driver.wait(
      async () =>
        (await driver.findElements(By.css('.account-card'))).length === accountNames.length,
      15_000,
    );
  });

  afterAll(async () => {
    await desktop?.stop();
    config.remove();
  });

  it('reports prefers-reduced-motion as the desktop setting says', async () => {
    const matches = await driver.executeScript(
      'return matchMedia("(prefers-reduced-motion: reduce)").matches',
    );
    expect(matches).toBe(reduced);
  });

  it("animates the cards' entrance only with animations on", async () => {
    // Another section and back draws every card anew, as signing in does.
    await driver
      .findElement(By.xpath('//nav[@class="dashboard-dock"]//button[contains(., "Shared access")]'))
      .click();
    await driver.wait(until.elementLocated(By.css('.shared-access')), 5000);
    const { appearing, started } = (await driver.executeAsyncScript(
      `${pageMotion}
      const done = arguments[arguments.length - 1];
      const stop = record();
      const count = ${accountNames.length};
      const observer = new MutationObserver(() => {
        if (document.querySelectorAll('.account-card').length < count) return;
        observer.disconnect();
        // Taken in the same task as the cards were inserted, before any frame.
        const appearing = running();
        setTimeout(() => done({ appearing, started: stop() }), 1000);
      });
      observer.observe(document.body, { childList: true, subtree: true });
      [...document.querySelectorAll('.dashboard-dock button')]
        .find((button) => button.textContent.trim() === 'Accounts')
        .click();
    `,
    )) as { appearing: Motion[]; started: Motion[] };
    console.log(
      `${mode}: ${appearing.length} running as the cards appear; ` +
        `started in the next second: ${list(started)}`,
    );
    expectMotion([...appearing, ...started]);
    const entrances = [...appearing, ...started].filter((motion) => motion.name === 'card-in');
    expect(entrances.length > 0).toBe(!reduced);
  });

  it('slides the countdown bars only with animations on, and otherwise jumps them at ticks', async () => {
    await driver.executeScript(`${pageMotion} window.stopMotionRecord = record();`);
    const reading = await countdownAfterTick(driver);
    const started = (await driver.executeScript('return window.stopMotionRecord()')) as Motion[];
    console.log(
      `${mode}: 300 ms after a tick to ${reading.seconds}s the bar is at ` +
        `${(reading.scale * 30).toFixed(2)}/30; started: ${list(started)}`,
    );
    expect(sliding(reading)).toBe(!reduced);
    if (reduced) {
      expect(reading.scale).toBeCloseTo(reading.seconds / 30, 3);
      expect(started).toEqual([]);
    }
  });

  it.runIf(!reduced)(
    'jumps the bars at ticks while another window has the focus, and slides them on return',
    async () => {
      const controls = windowControls(desktop.host.display.display);
      const focused = async (expected: boolean) =>
        driver.wait(
          async () => (await driver.executeScript('return document.hasFocus()')) === expected,
          5000,
        );
      try {
        controls.focusElsewhere();
        await focused(false);
        expect(sliding(await countdownAfterTick(driver))).toBe(false);
        controls.focus();
        await focused(true);
        expect(sliding(await countdownAfterTick(driver))).toBe(true);
      } finally {
        controls.close();
      }
    },
  );

  it('lifts a button under the pointer only with animations on', async () => {
    await driver.executeScript(`${pageMotion} window.stopMotionRecord = record();`);
    const button = await driver.findElement(By.css('.page-heading .button'));
    await driver.actions().move({ origin: button }).perform();
    const { hovered, started } = (await driver.executeAsyncScript(
      `${pageMotion}
      const done = arguments[arguments.length - 1];
      const hovered = running();
      setTimeout(() => done({ hovered, started: window.stopMotionRecord() }), 300);
    `,
    )) as { hovered: Motion[]; started: Motion[] };
    await driver.actions().move({ x: 2, y: 2, origin: Origin.VIEWPORT }).perform();
    console.log(`${mode}: hovering a button started ${list(started)}`);
    expectMotion([...hovered, ...started]);
    const lifts = started.filter(
      (motion) => motion.name === 'transform' && motion.target.startsWith('button.'),
    );
    expect(lifts.length > 0).toBe(!reduced);
  });
});
