// Pictures of the real desktop window (build/release/mossgate-automation under
// Xvfb) at two window sizes: the sign-in pages, every dashboard section and
// every dialog, with a handful of accounts; then the same in the dark and the
// more-contrast palettes at the window's first size. scripts/screenshots runs this in a
// network namespace of its own, because the host's compiled-in addresses fix
// the ports of the identity emulator and the vault service it starts.
import { execFile } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { By, Origin, until, type WebDriver } from 'selenium-webdriver';
import type { DrivenHost } from '../e2e/host/desktop-session';
import { openSignedInWindow, type SignedInWindow } from '../e2e/host/signed-in-window';

const run = promisify(execFile);
const outputFolder = join(import.meta.dirname, '../build/screenshots');
const sizes = [
  { width: 1440, height: 960 },
  { width: 1000, height: 800 },
];

interface Palette {
  /** The folder under build/screenshots; the light palette's pictures sit at its top. */
  readonly folder: string;
  readonly appearance: 'System' | 'Light' | 'Dark';
  readonly moreContrast: boolean;
  readonly sizes: readonly { width: number; height: number }[];
}

// Xvfb's GTK prefers light, so "System" is the light palette.
const palettes: readonly Palette[] = [
  { folder: '', appearance: 'System', moreContrast: false, sizes },
  { folder: 'dark', appearance: 'Dark', moreContrast: false, sizes: sizes.slice(0, 1) },
  { folder: 'more-contrast', appearance: 'Light', moreContrast: true, sizes: sizes.slice(0, 1) },
];

interface Scene {
  readonly name: string;
  /** Brings the window from the previous scene's end to this picture. */
  readonly open: (driver: WebDriver) => Promise<void>;
}

const css = (selector: string) => By.css(selector);
const buttonNamed = (name: string) => By.xpath(`//button[normalize-space(.)="${name}"]`);
// The rail has buttons of the same names as some in the dialogs.
const dialogButton = (name: string) =>
  By.xpath(`//*[@role="dialog"]//button[normalize-space(.)="${name}"]`);
// A dock button is named by its label, or by aria-label where the label is shorter;
// "Shared access" carries the count of pending requests after its label.
const dockButton = (section: string, state = '') =>
  By.xpath(
    `//nav[@class="dashboard-dock"]//button${state}` +
      `[@aria-label="${section}" or starts-with(normalize-space(.), "${section}")]`,
  );

async function click(driver: WebDriver, locator: By): Promise<void> {
  const element = await driver.wait(until.elementLocated(locator), 10_000);
  // Scrolled to the middle: at the edge the dock, fixed over the page's foot, takes the click.
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', element);
  await element.click();
}

/** Closes a dialog left open, then picks `section` in the dock. */
async function showSection(driver: WebDriver, section: string): Promise<void> {
  const open = await driver.findElements(css('.modal-close'));
  if (open.length > 0) {
    // A focused field's suggestion list is a popup window of its own over the dialog.
    await driver.executeScript('document.activeElement?.blur()');
    for (const close of open) await close.click();
    await driver.wait(
      async () => (await driver.findElements(css('.modal-backdrop'))).length === 0,
      10_000,
    );
  }
  await click(driver, dockButton(section));
  // Each section's picture starts at its top, whatever the scene before scrolled.
  await driver.executeScript(`
    for (const element of document.querySelectorAll('*')) {
      if (element.scrollTop > 0) element.scrollTop = 0;
    }
  `);
  await driver.wait(until.elementLocated(dockButton(section, '[@aria-current="page"]')), 10_000);
}

async function openDialog(driver: WebDriver, section: string, opener: By): Promise<void> {
  await showSection(driver, section);
  await click(driver, opener);
  await driver.wait(until.elementLocated(css('[role="dialog"]')), 10_000);
}

/** Follows the link between the two sign-in pages (the same on both) unless `route` is shown. */
async function showAuthPage(driver: WebDriver, route: string): Promise<void> {
  const onRoute = async () => (await driver.getCurrentUrl()).endsWith(`#${route}`);
  if (!(await onRoute())) await click(driver, css('.site-auth-switch a'));
  await driver.wait(onRoute, 10_000);
  await driver.wait(until.elementLocated(css('form input[type="password"]')), 15_000);
}

/** Scrolls every scrolling box to its end, to show what the fixed dock leaves of the page's foot. */
async function scrollToEnd(driver: WebDriver): Promise<void> {
  await driver.executeScript(`
    for (const element of [document.scrollingElement, ...document.querySelectorAll('*')]) {
      const { overflowY } = getComputedStyle(element);
      const scrolls = element === document.scrollingElement || /auto|scroll/.test(overflowY);
      if (scrolls && element.scrollHeight > element.clientHeight) element.scrollTop = element.scrollHeight;
    }
  `);
}

const showCredentialsOf = async (driver: WebDriver, name: string) => {
  await showSection(driver, 'Manage credentials');
  await click(driver, By.xpath(`//button[@class="credential-account-card"][.//*="${name}"]`));
  await driver.wait(until.elementLocated(css('input[name="password"]')), 10_000);
};

const manageDialog = (driver: WebDriver, name: string) =>
  openDialog(driver, 'Accounts', css(`[aria-label="Manage ${name}"]`));

// Numbered in this order, the signed-out pages first.
const signedOutScenes: Scene[] = [
  { name: 'sign-in', open: (driver) => showAuthPage(driver, '/login') },
  { name: 'register', open: (driver) => showAuthPage(driver, '/register') },
];

const signedInScenes: Scene[] = [
  { name: 'dashboard', open: (driver) => showSection(driver, 'Accounts') },
  {
    name: 'dashboard-end',
    open: async (driver) => {
      await showSection(driver, 'Accounts');
      await scrollToEnd(driver);
    },
  },
  { name: 'credentials', open: (driver) => showSection(driver, 'Manage credentials') },
  { name: 'credentials-account', open: (driver) => showCredentialsOf(driver, 'GitHub') },
  {
    name: 'credentials-account-end',
    open: async (driver) => {
      await showCredentialsOf(driver, 'GitHub');
      await scrollToEnd(driver);
    },
  },
  { name: 'shared-access', open: (driver) => showSection(driver, 'Shared access') },
  { name: 'activity-log', open: (driver) => showSection(driver, 'Activity log') },
  { name: 'settings', open: (driver) => showSection(driver, 'Settings') },
  { name: 'dialog-add', open: (driver) => openDialog(driver, 'Accounts', css('.dock-add')) },
  {
    name: 'dialog-add-manual',
    open: async (driver) => {
      await openDialog(driver, 'Accounts', css('.dock-add'));
      await click(driver, dialogButton('Enter setup key manually'));
    },
  },
  {
    name: 'dialog-share',
    open: async (driver) => {
      await manageDialog(driver, 'GitHub');
      await click(driver, dialogButton('Manage shared access'));
    },
  },
  {
    name: 'dialog-share-member',
    open: async (driver) => {
      await manageDialog(driver, 'Notion');
      await click(driver, dialogButton('View access / request credentials'));
    },
  },
  { name: 'dialog-manage', open: (driver) => manageDialog(driver, 'GitHub') },
  {
    name: 'dialog-remove',
    open: async (driver) => {
      await manageDialog(driver, 'GitHub');
      await click(driver, dialogButton('Remove account'));
    },
  },
  { name: 'dialog-help', open: (driver) => openDialog(driver, 'Accounts', css('.rail-help')) },
  {
    name: 'dialog-security',
    open: (driver) => openDialog(driver, 'Accounts', css('.vault-feature button')),
  },
  {
    name: 'dialog-delete-account',
    open: (driver) => openDialog(driver, 'Settings', buttonNamed('Delete account')),
  },
  {
    name: 'dialog-import',
    open: (driver) => openDialog(driver, 'Settings', buttonNamed('Import')),
  },
  {
    name: 'dialog-export',
    open: (driver) => openDialog(driver, 'Settings', buttonNamed('Export')),
  },
  {
    name: 'dialog-workspace',
    open: (driver) => openDialog(driver, 'Accounts', css('.workspace-select')),
  },
];

/** Signed out: the palette's choices go straight into local storage, then the page starts anew. */
async function storePalette(driver: WebDriver, palette: Palette): Promise<void> {
  await driver.executeScript(
    `localStorage.setItem('mossgate.appearance', arguments[0]);
     localStorage.setItem('mossgate.moreContrast', arguments[1]);`,
    palette.appearance.toLowerCase(),
    String(palette.moreContrast),
  );
  await driver.navigate().refresh();
  await driver.wait(until.elementLocated(css('form input[type="password"]')), 15_000);
}

/** Signed in: the palette is chosen in Settings, as a person would (a reload would sign out). */
async function choosePalette(driver: WebDriver, palette: Palette): Promise<void> {
  await showSection(driver, 'Settings');
  await click(
    driver,
    By.xpath(`//*[@role="radiogroup"]//label[normalize-space(.)="${palette.appearance}"]`),
  );
  const toggle = await driver.findElement(css('[role="switch"][aria-label="More contrast"]'));
  if ((await toggle.getAttribute('aria-checked')) !== String(palette.moreContrast)) {
    await toggle.click();
  }
}

/** The file name of a scene: its place among all scenes, then its name. */
const fileName = (scene: Scene) => {
  const place = [...signedOutScenes, ...signedInScenes].indexOf(scene) + 1;
  return `${String(place).padStart(2, '0')}-${scene.name}.png`;
};

/** Sets the window's outer size; the frameless window's page gets all of it, which is checked. */
async function resize(driver: WebDriver, size: { width: number; height: number }) {
  await driver
    .manage()
    .window()
    .setRect({ x: 0, y: 0, ...size });
  const inner = async () =>
    (await driver.executeScript('return [innerWidth, innerHeight]')) as [number, number];
  // The page learns its new size a frame or two later.
  await driver
    .wait(async () => {
      const [width, height] = await inner();
      return width === size.width && height === size.height;
    }, 3000)
    .catch(() => undefined);
  const [width, height] = await inner();
  if (width !== size.width || height !== size.height) {
    console.log(
      `window ${size.width}×${size.height}: the page is ${width}×${height} ` +
        `(${width - size.width}, ${height - size.height})`,
    );
  }
}

/**
 * Waits for the fonts and for every finite animation and transition (the
 * cards' entrance, hover fades) to end; the countdown bars run for ever. Then
 * parks the pointer where nothing reacts to it, so no hover is in the picture.
 */
async function settle(driver: WebDriver): Promise<void> {
  const spot = (await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const interactive = 'a, button, input, select, textarea, label, [tabindex], .person-row';
    document.fonts.ready.then(() => {
      const candidates = [
        [innerWidth - 3, innerHeight - 3], [innerWidth - 3, 3], [3, innerHeight - 3],
        [innerWidth / 2, innerHeight - 3], [innerWidth / 2, 3],
      ].map(([x, y]) => [Math.round(x), Math.round(y)]);
      const free = candidates.find(([x, y]) => !document.elementFromPoint(x, y)?.closest(interactive));
      const since = performance.now();
      const wait = () => {
        const moving = document.getAnimations().filter(
          (animation) => animation.playState === 'running' &&
            animation.effect?.getTiming().iterations !== Infinity,
        );
        if (moving.length > 0 && performance.now() - since < 5000) setTimeout(wait, 50);
        else done(free ?? candidates[0]);
      };
      wait();
    });
  `)) as [number, number];
  await driver.actions().move({ x: spot[0], y: spot[1], origin: Origin.VIEWPORT }).perform();
  // Hover styles fade out with a transition of their own; then two frames for the paint.
  await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const since = performance.now();
    const wait = () => {
      const moving = document.getAnimations().filter(
        (animation) => animation.playState === 'running' &&
          animation.effect?.getTiming().iterations !== Infinity,
      );
      if (moving.length > 0 && performance.now() - since < 5000) setTimeout(wait, 50);
      else requestAnimationFrame(() => requestAnimationFrame(() => done()));
    };
    wait();
  `);
}

/** The window's own pixels as the X server holds them, cropped from the screen. */
async function shoot(host: DrivenHost, file: string): Promise<void> {
  const { driver, display } = host;
  const { x, y, width, height } = await driver.manage().window().getRect();
  await run(
    'import',
    ['-window', 'root', '-crop', `${width}x${height}+${x}+${y}`, '+repage', file],
    {
      env: { ...process.env, DISPLAY: display.display },
    },
  );
}

async function main(): Promise<void> {
  rmSync(outputFolder, { recursive: true, force: true });
  const started = performance.now();
  let taken = 0;
  const missed: string[] = [];
  const tour = async (host: DrivenHost, scenes: Scene[], palette: Palette) => {
    const { driver } = host;
    for (const size of palette.sizes) {
      const folder = join(outputFolder, palette.folder, `${size.width}x${size.height}`);
      mkdirSync(folder, { recursive: true });
      await resize(driver, size);
      for (const scene of scenes) {
        const name = join(palette.folder, `${size.width}x${size.height}`, fileName(scene));
        const file = join(folder, fileName(scene));
        try {
          await scene.open(driver);
        } catch (error) {
          // A host built from an older UI lacks some of the ways in; the other
          // pictures are still worth having, and the screen shows where it stopped.
          await shoot(host, file.replace(/\.png$/, '.failed.png'));
          const reason = error instanceof Error ? error.message.split('\n')[0] : String(error);
          missed.push(`${name}: ${reason}`);
          console.log(`${name}: not reached (${reason})`);
          continue;
        }
        await settle(driver);
        await shoot(host, file);
        taken += 1;
        console.log(name);
      }
    }
  };

  const [light] = palettes;
  const desktop = await openSignedInWindow('mossgate-screenshots-', {
    beforeSignIn: async (host) => {
      for (const palette of palettes) {
        await storePalette(host.driver, palette);
        await tour(host, signedOutScenes, palette);
      }
      if (light) await storePalette(host.driver, light);
      // Signing in goes on from the sign-in form.
      await showAuthPage(host.driver, '/login');
    },
  });
  try {
    await addAccounts(desktop);
    for (const palette of palettes) {
      await choosePalette(desktop.driver, palette);
      await tour(desktop.host, signedInScenes, palette);
    }
  } finally {
    await desktop.stop();
  }
  const seconds = ((performance.now() - started) / 1000).toFixed(1);
  console.log(`${taken} pictures in ${outputFolder} (${seconds} s)`);
  if (missed.length > 0) {
    console.error(`${missed.length} not taken:\n  ${missed.join('\n  ')}`);
    process.exitCode = 1;
  }
}

/**
 * Four accounts of the user's own (one shared with another person, who asks
 * for its login details) and one that another person shares with the user.
 */
async function addAccounts(desktop: SignedInWindow): Promise<void> {
  const { users, user, driver } = desktop;
  const other = await users.verified();
  await users.everyCardKind(user, ['GitHub', 'Figma', 'Slack', 'Amazon Web Services'], {
    member: other,
    sharer: other,
    notes: 'Recovery codes are in the safe.',
  });
  // Focus reloads the vault, as coming back to the window does.
  await driver.executeScript('window.dispatchEvent(new Event("focus"))');
  await driver.wait(
    async () => (await driver.findElements(css('.account-card'))).length === 5,
    15_000,
  );
}

await main();
