// The palette in the real host follows the desktop. WebKitGTK answers
// `prefers-color-scheme: dark` when GTK prefers dark (the
// gtk-application-prefer-dark-theme setting, a dark theme such as
// Adwaita-dark, or GTK_THEME=Adwaita:dark), and `prefers-contrast: more` under
// GTK's HighContrast theme, so the host passes nothing on itself. GTK reads
// its settings from $XDG_CONFIG_HOME/gtk-3.0/settings.ini when no settings
// daemon overrides them, and none runs under Xvfb. The engine also honours
// the entry script's render blocking, so the palette is set before the first
// paint. The sign-in page is enough to see the palette: no test server is needed.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type DrivenHost, launchDrivenHost, temporaryFolder } from './desktop-session';

interface Shown {
  readonly prefersDark: boolean;
  readonly prefersMoreContrast: boolean;
  readonly theme: string | null;
  readonly contrast: string | null;
  /** The sign-in page's background and muted text, as computed. */
  readonly background: string;
  readonly muted: string;
  /** Whether the engine holds the first paint for the entry script, which sets the palette. */
  readonly entryBlocksRendering: boolean;
}

const shown = (driver: WebDriver) =>
  driver.executeScript(`
    const root = document.documentElement;
    const site = getComputedStyle(document.querySelector('.site'));
    return {
      prefersDark: matchMedia('(prefers-color-scheme: dark)').matches,
      prefersMoreContrast: matchMedia('(prefers-contrast: more)').matches,
      theme: root.getAttribute('data-theme'),
      contrast: root.getAttribute('data-contrast'),
      background: site.backgroundColor,
      muted: site.getPropertyValue('--muted').trim(),
      entryBlocksRendering:
        'blocking' in HTMLScriptElement.prototype &&
        document.querySelector('script[type="module"][blocking="render"]') !== null,
    };
  `) as Promise<Shown>;

async function showSignIn(driver: WebDriver): Promise<void> {
  await driver.wait(until.elementLocated(By.css('.site-form')), 15_000);
}

/** What a desktop that prefers dark gets, whichever way it says so. */
const darkPage: Shown = {
  prefersDark: true,
  prefersMoreContrast: false,
  theme: 'dark',
  contrast: null,
  background: 'rgb(30, 23, 20)',
  muted: '#c2aa9e',
  entryBlocksRendering: true,
};

const desktops = [
  {
    desktop: 'a plain GTK desktop',
    settings: '',
    env: {},
    expected: {
      prefersDark: false,
      prefersMoreContrast: false,
      theme: 'light',
      contrast: null,
      background: 'rgb(250, 243, 238)',
      muted: '#82675b',
      entryBlocksRendering: true,
    },
  },
  {
    desktop: 'GTK preferring dark',
    settings: 'gtk-application-prefer-dark-theme=1\n',
    env: {},
    expected: darkPage,
  },
  {
    desktop: 'GTK_THEME=Adwaita:dark',
    settings: '',
    env: { GTK_THEME: 'Adwaita:dark' },
    expected: darkPage,
  },
  {
    desktop: "GTK's HighContrast theme",
    settings: 'gtk-theme-name=HighContrast\n',
    env: {},
    expected: {
      prefersDark: false,
      prefersMoreContrast: true,
      theme: 'light',
      contrast: 'more',
      background: 'rgb(250, 243, 238)',
      muted: '#6b5246',
      entryBlocksRendering: true,
    },
  },
];

describe.each(desktops)('the host on $desktop', ({ settings, env, expected }) => {
  let host: DrivenHost;
  const config = temporaryFolder('mossgate-palette-config-');
  // The web view's own data folder too: the stored choice must not outlive the test.
  const data = temporaryFolder('mossgate-palette-data-');

  beforeAll(async () => {
    mkdirSync(join(config.path, 'gtk-3.0'));
    writeFileSync(join(config.path, 'gtk-3.0', 'settings.ini'), `[Settings]\n${settings}`);
    host = await launchDrivenHost({
      XDG_CONFIG_HOME: config.path,
      XDG_DATA_HOME: data.path,
      ...env,
    });
    await showSignIn(host.driver);
  });

  afterAll(async () => {
    await host?.stop();
    config.remove();
    data.remove();
  });

  it('shows the palette the desktop asks for', async () => {
    expect(await shown(host.driver)).toEqual(expected);
  });

  if (expected.prefersDark) {
    it('keeps a choice of Light in local storage over the dark desktop', async () => {
      const { driver } = host;
      await driver.executeScript('localStorage.setItem("mossgate.appearance", "light")');
      await driver.navigate().refresh();
      await showSignIn(driver);
      expect(await shown(driver)).toMatchObject({
        prefersDark: true,
        theme: 'light',
        background: 'rgb(250, 243, 238)',
      });
    });
  }
});
