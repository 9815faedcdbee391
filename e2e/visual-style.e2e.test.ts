// The look as Chromium renders it: computed styles and boxes of representative
// elements at the desktop widths, compared with the values the design fixes,
// and reduced motion leaving nothing animated.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { launchBrowser, openHostedPage } from './support/browser';
import { storePaletteChoices } from './support/palette-choices';
import { signInThroughUi, waitForCurrentCode } from './support/signed-in';
import { type VaultUser, vaultUsers } from './support/vault-user';

const { appOrigin, emulatorOrigin, vaultOrigin } = inject('e2e');
const users = vaultUsers(emulatorOrigin, vaultOrigin);
const HEIGHT = 960;
let browser: Browser;
let owner: VaultUser;

beforeAll(async () => {
  browser = await launchBrowser();
  owner = await users.verified();
  for (const name of ['GitHub', 'Figma', 'Notion']) {
    await users.addAccount(owner, name, 'JBSWY3DPEHPK3PXP');
  }
  const member = await users.verified();
  const [github] = await users.accounts(owner);
  await users.send(owner, 'POST', `/accounts/${github?.id}/grants`, {
    email: member.email,
    access: 'tokens',
  });
});
afterAll(() => browser.close());

const dock = (page: Page, name: string) =>
  page.getByRole('navigation', { name: 'App navigation' }).getByRole('button', { name });

interface WidthRow {
  readonly width: number;
  /** Rail width and gap beside the main column; null once the rail sits below it. */
  readonly rail: number | null;
  readonly gap: number | null;
  readonly columns: number;
  readonly addSpansRow: boolean;
  /** The code's font size and letter spacing. */
  readonly otp: readonly [string, string];
  readonly dockBrand: boolean;
  readonly accessCount: boolean;
  readonly footerClosing: boolean;
  readonly railBelow: boolean;
}

/** The values that change with the viewport width, one row per width. */
const byWidth: readonly WidthRow[] = [
  {
    width: 1920,
    rail: 300,
    gap: 48,
    columns: 3,
    addSpansRow: true,
    otp: ['25px', '2px'],
    dockBrand: true,
    accessCount: true,
    footerClosing: true,
    railBelow: false,
  },
  {
    width: 1440,
    rail: 270,
    gap: 36,
    columns: 3,
    addSpansRow: true,
    otp: ['25px', '2px'],
    dockBrand: true,
    accessCount: true,
    footerClosing: true,
    railBelow: false,
  },
  {
    width: 1200,
    rail: 270,
    gap: 36,
    columns: 2,
    addSpansRow: false,
    otp: ['29px', '3px'],
    dockBrand: true,
    accessCount: true,
    footerClosing: true,
    railBelow: false,
  },
  {
    width: 1100,
    rail: 230,
    gap: 24,
    columns: 2,
    addSpansRow: false,
    otp: ['25px', '2px'],
    dockBrand: false,
    accessCount: true,
    footerClosing: true,
    railBelow: false,
  },
  {
    width: 1000,
    rail: 230,
    gap: 24,
    columns: 2,
    addSpansRow: false,
    otp: ['25px', '2px'],
    dockBrand: false,
    accessCount: false,
    footerClosing: false,
    railBelow: false,
  },
  {
    width: 900,
    rail: null,
    gap: null,
    columns: 2,
    addSpansRow: false,
    otp: ['29px', '2px'],
    dockBrand: false,
    accessCount: false,
    footerClosing: false,
    railBelow: true,
  },
];

/** What the page shows of the width-dependent rules, in the table's terms. */
function measureLayout(): Omit<WidthRow, 'width' | 'accessCount'> & { dockButtonMin: number } {
  const one = (selector: string) => {
    const element = document.querySelector(selector);
    if (!element) throw new Error(`nothing matches ${selector}`);
    return element as HTMLElement;
  };
  const shown = (selector: string) => getComputedStyle(one(selector)).display !== 'none';
  const body = one('.dashboard-body');
  const main = body.firstElementChild as HTMLElement;
  const rail = one('.dashboard-rail');
  const railBox = rail.getBoundingClientRect();
  const railBelow = railBox.top >= main.getBoundingClientRect().bottom;
  const grid = one('.account-grid');
  const columns = getComputedStyle(grid).gridTemplateColumns.split(' ').length;
  const add = one('.add-card').getBoundingClientRect();
  const otp = getComputedStyle(one('.otp'));
  const dockButtons = [...document.querySelectorAll<HTMLElement>('.dock-links button')];
  return {
    rail: railBelow ? null : Math.round(railBox.width),
    gap: railBelow ? null : Number.parseFloat(getComputedStyle(body).columnGap),
    columns,
    addSpansRow: Math.round(add.width) === Math.round(grid.getBoundingClientRect().width),
    otp: [otp.fontSize, otp.letterSpacing],
    dockBrand: shown('.dock-brand'),
    footerClosing: shown('.footer-closing'),
    railBelow: railBelow && getComputedStyle(rail).gridTemplateColumns.split(' ').length === 2,
    dockButtonMin: Math.min(...dockButtons.map((button) => button.getBoundingClientRect().width)),
  };
}

describe('the dashboard at each width', () => {
  it('follows the breakpoints of the grid, the cards, the codes and what hides', async () => {
    const page = await signInThroughUi(browser, appOrigin, owner);
    await waitForCurrentCode(page, users, owner);
    for (const row of byWidth) {
      await page.setViewportSize({ width: row.width, height: HEIGHT });
      const { dockButtonMin, ...layout } = await page.evaluate(measureLayout);
      const { width, accessCount, ...expected } = row;
      expect({ width, ...layout }).toEqual({ width, ...expected });
      // Without the brand the buttons spread over the bar but never below 68 pixels.
      expect(dockButtonMin, `dock buttons at ${width}`).toBeGreaterThanOrEqual(
        row.dockBrand ? 80 : 68,
      );
      await dock(page, 'Shared access').click();
      const countShown = await page
        .locator('.access-count')
        .first()
        .evaluate((element) => getComputedStyle(element).display !== 'none');
      expect({ width, accessCount: countShown }).toEqual({ width, accessCount });
      await dock(page, 'Accounts').click();
    }
    await page.context().close();
  });
});

/** `#rrggbb`, or `#rrggbbaa` when not opaque, for a computed colour. */
function hex(computed: string): string {
  const parts = computed.match(/[\d.]+/g)?.map(Number) ?? [];
  const [r = 0, g = 0, b = 0, a = 1] = parts;
  const byte = (value: number) => Math.round(value).toString(16).padStart(2, '0');
  return `#${byte(r)}${byte(g)}${byte(b)}${a < 1 ? byte(a * 255) : ''}`;
}

type Check = readonly [selector: string, property: string, expected: string];

/**
 * The first card's bar through one second, sampled at every frame from the
 * tick: its edge in device pixels (its length times its full width). The
 * fill-up at 30 is left out: its steps are closer together than frames.
 */
async function barThroughOneSecond(page: Page) {
  return page.evaluate(async () => {
    const label = document.querySelector('.seconds-left') as HTMLElement;
    const bar = document.querySelector('.progress-bar') as HTMLElement;
    const pixels = Math.round(bar.offsetWidth * devicePixelRatio);
    const nextTick = () =>
      new Promise<number>((resolve) => {
        const observer = new MutationObserver(() => {
          observer.disconnect();
          resolve(Number.parseInt(label.textContent ?? '', 10));
        });
        observer.observe(label, { characterData: true, childList: true, subtree: true });
      });
    let seconds = await nextTick();
    while (seconds === 30) seconds = await nextTick();
    const tick = performance.now();
    const samples: { sinceTick: number; edge: number }[] = [];
    await new Promise<void>((resolve) => {
      const sample = () => {
        const sinceTick = performance.now() - tick;
        const edge = new DOMMatrixReadOnly(getComputedStyle(bar).transform).a * pixels;
        samples.push({ sinceTick, edge });
        if (sinceTick < 980) requestAnimationFrame(sample);
        else resolve();
      };
      sample();
    });
    return { pixels, seconds, samples };
  });
}

/** Computed values of `checks` on the current page; colours normalised to hex. */
async function computed(page: Page, checks: readonly Check[]): Promise<Record<string, string>> {
  const raw = await page.evaluate(
    (list) =>
      list.map(([selector, property]) => {
        const element =
          selector === ':root' ? document.documentElement : document.querySelector(selector);
        if (!element) return `(nothing matches ${selector})`;
        return getComputedStyle(element).getPropertyValue(property).trim();
      }),
    checks.map(([selector, property]) => [selector, property] as const),
  );
  return Object.fromEntries(
    checks.map(([selector, property], index) => {
      const value = raw[index] ?? '';
      const isColour =
        /colou?r$|^background$|^border-.*color$/.test(property) || value.startsWith('rgb');
      return [`${selector} ${property}`, isColour && value.startsWith('rgb') ? hex(value) : value];
    }),
  );
}

const expectedOf = (checks: readonly Check[]) =>
  Object.fromEntries(
    checks.map(([selector, property, value]) => [`${selector} ${property}`, value]),
  );

async function expectStyles(page: Page, checks: readonly Check[]): Promise<void> {
  expect(await computed(page, checks)).toEqual(expectedOf(checks));
}

const rootAndDashboard: readonly Check[] = [
  [':root', 'font-size', '14px'],
  [':root', 'font-synthesis-weight', 'none'],
  [':root', 'font-synthesis-style', 'none'],
  [':root', 'background-color', '#f8f9fb'],
  [':root', 'color', '#392a24'],
  [':root', '--purple', '#a94e36'],
  [':root', '--muted', '#a78c80'],
  [':root', '--line', '#e9eaf0'],
  ['.app-shell', 'background-color', '#fbf5f0'],
  ['.app-shell', 'color', '#392a24'],
  ['.app-shell', '--purple', '#a6543a'],
  ['.app-shell', '--muted', '#7d8576'],
  ['.app-shell', '--line', '#e9e1de'],
  ['.app-shell', 'font-family', '"DM Sans", system-ui, sans-serif'],
  ['.page-heading h1', 'font-family', 'Manrope, "DM Sans", system-ui, sans-serif'],
  ['.stat-value', 'font-family', 'Manrope, "DM Sans", system-ui, sans-serif'],
  ['.rail-heading h2', 'font-family', 'Manrope, "DM Sans", system-ui, sans-serif'],
  ['.dock-brand .brand-lockup', 'font-family', 'Manrope, "DM Sans", system-ui, sans-serif'],
  ['.otp', 'font-family', 'Manrope, "DM Sans", system-ui, sans-serif'],
  ['.otp', 'font-weight', '650'],
  ['.otp', 'font-variant-numeric', 'tabular-nums'],
  ['.otp', 'color', '#6c5145'],
  ['.eyebrow', 'display', 'none'],
  ['.topbar', 'background-color', '#fffaf6'],
  ['.dashboard-dock', 'background-color', '#a6543a'],
  ['.dock-links button:not(.active)', 'color', '#f3ded5'],
  ['.dock-links button:not(.active)', 'border-radius', '12px'],
  ['.dock-links button:not(.active)', 'min-height', '58px'],
  ['.dock-links button.active', 'background-color', '#ffffff1f'],
  ['.dock-links button.active', 'border-bottom-width', '2px'],
  ['.dock-links button.active', 'border-bottom-color', '#ebc8b9'],
  ['.dashboard-body', 'overflow-y', 'auto'],
  ['.dashboard-body', 'scrollbar-gutter', 'stable'],
  ['.dashboard-body', 'overscroll-behavior-y', 'contain'],
  ['.account-card', 'border-radius', '16px'],
  ['.account-card', 'animation-name', 'card-in'],
  ['.account-card', 'animation-duration', '0.4s'],
  ['.account-card:nth-child(2)', 'animation-delay', '0.045s'],
  ['.account-card:nth-child(3)', 'animation-delay', '0.09s'],
  ['.header-add', 'border-radius', '7px'],
  ['.header-add', 'background-color', '#9c462f'],
  ['.header-add', 'color', '#ffffff'],
  ['.header-add', 'transition', 'transform 0.15s'],
  ['.app-shell .button.secondary', 'background-color', '#ffffff'],
  ['.app-shell .button.secondary', 'border-top-color', '#ede5e2'],
];

describe('the fixed values of the look', () => {
  it('gives the dashboard its fonts, colours, shapes and motion', async () => {
    const page = await signInThroughUi(browser, appOrigin, owner);
    await waitForCurrentCode(page, users, owner);
    await expectStyles(page, rootAndDashboard);
    // The countdown bar runs by itself: each second one 0.9-s slide in steps of one device
    // pixel (a linear slide rounded to pixels), then a hold until the next tick.
    const slide = await barThroughOneSecond(page);
    const travel = slide.pixels / 30;
    const steps = Math.round(travel);
    const edges = slide.samples.map(({ edge }) => edge);
    expect(edges[0]).toBeCloseTo(slide.pixels * ((slide.seconds + 1) / 30), 1);
    expect([...new Set(edges)]).toHaveLength(steps + 1);
    for (const [index, edge] of edges.slice(1).entries()) {
      const moved = (edges[index] ?? edge) - edge;
      if (moved !== 0) expect(moved).toBeCloseTo(travel / steps, 2);
    }
    const held = slide.samples.filter(({ sinceTick }) => sinceTick >= 920);
    expect(held.length).toBeGreaterThan(0);
    for (const { edge } of held) expect(edge).toBeCloseTo(slide.pixels * (slide.seconds / 30), 2);
    // Not there before the 0.9 s are up.
    const late = slide.samples.filter(({ sinceTick }) => sinceTick >= 700 && sinceTick <= 880);
    expect(late.length).toBeGreaterThan(0);
    for (const { edge } of late) expect(edge).toBeGreaterThan(slide.pixels * (slide.seconds / 30));
    // The page itself never scrolls: only the body between top bar and dock does.
    expect(
      await page.evaluate(() => document.documentElement.scrollHeight <= window.innerHeight),
    ).toBe(true);

    await page.locator('.header-add').hover();
    await expect
      .poll(() => computed(page, [['.header-add', 'transform', '']]))
      .toEqual({ '.header-add transform': 'matrix(1, 0, 0, 1, 0, -1)' });

    await page.getByRole('button', { name: 'Copy GitHub code' }).click();
    await page.locator('.toast').waitFor();
    await expectStyles(page, [
      ['.toast', 'background-color', '#453630'],
      ['.toast', 'color', '#ffffff'],
      ['.toast', 'bottom', '116px'],
    ]);
    const toast = await page.locator('.toast').boundingBox();
    expect(Math.round((toast?.x ?? 0) + (toast?.width ?? 0) / 2)).toBe(720);

    await dock(page, 'Settings').click();
    await expectStyles(page, [
      ['.table-card', 'border-radius', '11px'],
      ['[role="switch"]', 'width', '36px'],
      ['[role="switch"]', 'height', '22px'],
      ['.knob', 'width', '16px'],
      ['.knob', 'height', '16px'],
      ['.knob', 'transition', 'transform 0.2s'],
      ['.knob', 'transform', 'none'],
      ['.settings-card .button.danger', 'color', '#bd4d57'],
      ['.settings-card .button.danger', 'background-color', '#fff0f1'],
    ]);
    const toggle = page.getByRole('switch', { name: 'Hide verification codes' });
    await toggle.click();
    await expect
      .poll(() => computed(page, [['.knob', 'transform', '']]))
      .toEqual({ '.knob transform': 'matrix(1, 0, 0, 1, 14, 0)' });
    await toggle.click();

    await page.getByRole('button', { name: 'Delete account' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel('Confirm your password').fill('not the password');
    await dialog.getByRole('button', { name: 'Delete my account' }).click();
    await dialog.locator('.error').waitFor();
    await expectStyles(page, [
      ['.modal', 'max-width', '470px'],
      ['.modal', 'max-height', `${0.9 * HEIGHT}px`],
      ['.modal', 'overflow-y', 'auto'],
      ['.modal', 'border-radius', '16px'],
      ['.modal-backdrop', 'background-color', '#35262060'],
      ['.modal-backdrop', 'backdrop-filter', 'blur(5px)'],
      ['.modal .error', 'color', '#b95858'],
      ['.modal .error', 'background-color', '#fff0f0'],
      ['.modal .error', 'border-top-color', '#f5d4d4'],
    ]);
    await page.setViewportSize({ width: 900, height: 700 });
    await expectStyles(page, [
      ['.modal', 'max-width', '470px'],
      ['.modal', 'max-height', `${0.9 * 700}px`],
    ]);
    await page.context().close();
  });

  it('draws the focus ring and disabled buttons', async () => {
    const page = await signInThroughUi(browser, appOrigin, owner);
    await page.locator('.account-card').first().waitFor();
    await page.keyboard.press('Control+k');
    await expectStyles(page, [
      // The search field's ring goes round its box, icon included.
      ['.search-box:focus-within', 'outline-style', 'solid'],
      ['.search-box:focus-within', 'outline-width', '2px'],
      ['.search-box:focus-within', 'outline-offset', '1px'],
      ['.search-box:focus-within', 'outline-color', '#ebc8b9'],
    ]);
    // The first card takes the focus after the search, then its own buttons.
    await page.keyboard.press('Tab');
    await expectStyles(page, [
      ['.account-card:focus-visible', 'outline-style', 'solid'],
      ['.account-card:focus-visible', 'outline-width', '3px'],
      ['.account-card:focus-visible', 'outline-offset', '3px'],
      ['.account-card:focus-visible', 'outline-color', '#ebc8b9'],
    ]);
    await page.keyboard.press('Tab');
    await expectStyles(page, [
      ['button:focus-visible', 'outline-style', 'solid'],
      ['button:focus-visible', 'outline-width', '3px'],
      ['button:focus-visible', 'outline-offset', '3px'],
      ['button:focus-visible', 'outline-color', '#ebc8b9'],
    ]);
    await page.evaluate(() => {
      document
        .querySelector('.topbar')
        ?.insertAdjacentHTML(
          'beforeend',
          '<button class="button primary probe-disabled" disabled>Wait</button>',
        );
    });
    await expectStyles(page, [
      ['.probe-disabled', 'opacity', '0.6'],
      ['.probe-disabled', 'cursor', 'wait'],
    ]);
    await page.context().close();
  });

  it('loads only the bundled faces, swapped in, each weight from its own face', async () => {
    const page = await signInThroughUi(browser, appOrigin, owner);
    const faces = await page.evaluate(async () => {
      await document.fonts.ready;
      return [...document.fonts].map((face) => `${face.family} ${face.weight} ${face.display}`);
    });
    expect([...new Set(faces)].sort()).toEqual(
      [
        ...['400', '500', '600', '700'].map((weight) => `DM Sans ${weight} swap`),
        ...['600', '700', '800'].map((weight) => `Manrope ${weight} swap`),
      ].sort(),
    );
    await page.context().close();
  });
});

describe('the site frame, hosted', () => {
  const siteChecks: readonly Check[] = [
    ['.site', 'background-color', '#faf3ee'],
    ['.site', 'color', '#392a24'],
    ['.site', '--purple', '#6e5043'],
    ['.site', '--muted', '#82675b'],
    ['.site-header', 'max-width', '1180px'],
    ['.site-header', 'border-bottom-color', '#ddd3ce'],
    ['.site-header .site-wordmark', 'font-size', '31px'],
    ['.site-header .brand-lockup', 'color', '#8f402c'],
    ['.site-header .brand-dot', 'color', '#b34527'],
    ['.site-auth', 'max-width', '1180px'],
    ['.site-auth-story', 'background-color', '#f1dfd3'],
    ['.site-button', 'background-color', '#8f402c'],
    ['.site-button', 'border-radius', '4px'],
    ['.site-form input', 'border-radius', '4px'],
  ];

  /** Story and form columns: their widths and the space between as a share of the area. */
  const columns = (page: Page) =>
    page.evaluate(() => {
      const box = (selector: string) =>
        document.querySelector(selector)?.getBoundingClientRect() ?? new DOMRect();
      const area = document.querySelector('.site-auth') ?? document.body;
      const padding = getComputedStyle(area);
      const content =
        area.getBoundingClientRect().width -
        Number.parseFloat(padding.paddingLeft) -
        Number.parseFloat(padding.paddingRight);
      const story = box('.site-auth-story');
      const form = box('.site-auth-panel');
      return {
        story: Math.round(story.width),
        form: Math.round(form.width),
        apart: Math.round(((form.left - story.right) / content) * 100),
      };
    });

  it('lays out the sign-in page at the window widths, with its colours and focus ring', async () => {
    const page = await openHostedPage(browser);
    await page.goto(`${appOrigin}/#/login`);
    await page.locator('.site-form').waitFor();
    await expectStyles(page, siteChecks);
    expect(await page.locator('.site-footer').count()).toBe(0);

    const wide = await columns(page);
    expect(wide.apart).toBe(9);
    expect(wide.form).toBeGreaterThanOrEqual(300);
    expect(wide.form).toBeLessThanOrEqual(400);
    expect(wide.story).toBeGreaterThan(wide.form);
    await page.setViewportSize({ width: 900, height: HEIGHT });
    const narrow = await columns(page);
    expect(narrow.apart).toBe(5);
    expect(Math.abs(narrow.story - narrow.form)).toBeLessThanOrEqual(1);

    await page.getByLabel('Email address', { exact: true }).fill(owner.email);
    await page.getByLabel('Password', { exact: true }).fill('not the password');
    await page.locator('.site-button').hover();
    await expect
      .poll(() => computed(page, [['.site-button', 'background-color', '']]))
      .toEqual({ '.site-button background-color': '#614c43' });
    await page.keyboard.press('Shift+Tab');
    await expectStyles(page, [
      [':focus-visible', 'outline-color', '#ad4326'],
      [':focus-visible', 'outline-offset', '5px'],
    ]);
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await page.locator('.site-error').waitFor();
    await expectStyles(page, [
      ['.site-error', 'color', '#963b24'],
      ['.site-error', 'background-color', '#f4e1d9'],
    ]);
    await page.context().close();
  });
});

describe('reduced motion', () => {
  const running = (page: Page) =>
    page.evaluate(() => document.getAnimations().map((animation) => animation.constructor.name));

  it('animates the cards as they appear when motion is welcome', async () => {
    const page = await signInThroughUi(browser, appOrigin, owner);
    await page.locator('.account-card').first().waitFor();
    expect((await running(page)).length).toBeGreaterThan(0);
    await page.context().close();
  });

  it('leaves nothing running when the system asks for less motion', async () => {
    const page = await signInThroughUi(browser, appOrigin, owner, (fresh) =>
      fresh.emulateMedia({ reducedMotion: 'reduce' }),
    );
    await page.locator('.account-card').first().waitFor();
    expect(await running(page)).toEqual([]);
    // A tick of the countdown, a hover and the switch all stay still.
    await page.waitForTimeout(1100);
    await page.getByRole('button', { name: 'Copy GitHub code' }).hover();
    expect(await running(page)).toEqual([]);
    await dock(page, 'Settings').click();
    await page.getByRole('switch', { name: 'Hide verification codes' }).click();
    expect(await running(page)).toEqual([]);
    await page.context().close();
  });
});

describe('the dark and more-contrast palettes', () => {
  interface PaletteRow {
    readonly name: string;
    readonly prepare: (page: Page) => Promise<void>;
    readonly dashboard: readonly Check[];
    readonly site: readonly Check[];
  }

  /** `checks` with the expected values of `changes` in place of theirs. */
  const changed = (checks: readonly Check[], changes: readonly Check[]): Check[] =>
    checks.map(([selector, property, value]) => [
      selector,
      property,
      changes.find(([s, p]) => s === selector && p === property)?.[2] ?? value,
    ]);

  const darkDashboard: readonly Check[] = [
    [':root', 'color-scheme', 'dark'],
    [':root', 'background-color', '#1a1412'],
    [':root', 'color', '#f3e7e0'],
    ['.app-shell', 'background-color', '#1d1613'],
    ['.app-shell', 'color', '#f3e7e0'],
    ['.app-shell', '--purple', '#e8987c'],
    ['.app-shell', '--muted', '#aab2a3'],
    ['.app-shell', '--line', '#3b2e28'],
    ['.topbar', 'background-color', '#241b18'],
    ['.dashboard-dock', 'background-color', '#7c3b28'],
    ['.dock-links button:not(.active)', 'color', '#f3ded5'],
    ['.account-card', 'background-color', '#2a201c'],
    ['.otp', 'color', '#e0c9bd'],
    ['.header-add', 'background-color', '#9c462f'],
    ['.header-add', 'color', '#ffffff'],
    ['.app-shell .button.secondary', 'background-color', '#2a201c'],
    ['.app-shell .button.secondary', 'border-top-color', '#45362f'],
  ];
  const darkSite: readonly Check[] = [
    ['.site', 'background-color', '#1e1714'],
    ['.site', 'color', '#f3e7e0'],
    ['.site', '--purple', '#dcb7a6'],
    ['.site', '--muted', '#c2aa9e'],
    ['.site-auth-story', 'background-color', '#3f2a21'],
    ['.site-button', 'background-color', '#8f402c'],
    ['.site-form input', 'background-color', '#2a201c'],
  ];

  const rows: readonly PaletteRow[] = [
    {
      name: 'dark, from the desktop',
      prepare: (page) => page.emulateMedia({ colorScheme: 'dark' }),
      dashboard: darkDashboard,
      site: darkSite,
    },
    {
      // The light palette's faint pairs of the accessibility test, each now at 4.5:1 or more.
      name: 'more contrast, from the desktop',
      prepare: (page) => page.emulateMedia({ contrast: 'more' }),
      dashboard: [
        [':root', 'background-color', '#f8f9fb'],
        ['.app-shell', 'background-color', '#fbf5f0'],
        ['.app-shell', '--muted', '#626a5c'],
        ['.dashboard-dock', 'background-color', '#8a4029'],
        ['.dock-links button:not(.active)', 'color', '#f3ded5'],
        ['.account-card', 'background-color', '#ffffff'],
      ],
      site: [
        ['.site', 'background-color', '#faf3ee'],
        ['.site', '--muted', '#6b5246'],
        ['.site-auth-story', 'background-color', '#f1dfd3'],
      ],
    },
    {
      name: 'dark with more contrast, chosen in Settings',
      prepare: storePaletteChoices('dark', true),
      dashboard: changed(darkDashboard, [
        ['.app-shell', '--muted', '#c4cbbd'],
        ['.app-shell', '--line', '#5a4840'],
        ['.app-shell .button.secondary', 'border-top-color', '#6b564c'],
        ['.otp', 'color', '#eddcd2'],
      ]),
      site: changed(darkSite, [['.site', '--muted', '#d8c3b8']]),
    },
  ];

  /**
   * Tabs through the page and measures each focus ring against what it sits
   * on: the first opaque background behind the ringed element, with the
   * translucent ones above it laid over it. Returns the rings under 3:1.
   */
  async function faintRings(page: Page, presses: number): Promise<string[]> {
    await page.evaluate(() => {
      document.body.focus();
      (document.activeElement as HTMLElement | null)?.blur();
    });
    const faint = new Set<string>();
    for (let press = 0; press < presses; press += 1) {
      await page.keyboard.press('Tab');
      const ring = await page.evaluate(() => {
        const rgba = (value: string) => {
          const [r = 0, g = 0, b = 0, a = 1] = value.match(/[\d.]+/g)?.map(Number) ?? [];
          return { r, g, b, a: value.startsWith('rgba') ? a : 1 };
        };
        const luminance = ({ r, g, b }: { r: number; g: number; b: number }) => {
          const linear = (channel: number) => {
            const c = channel / 255;
            return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
          };
          return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
        };
        let ringed = document.activeElement as Element | null;
        while (ringed && getComputedStyle(ringed).outlineStyle === 'none') {
          ringed = ringed.parentElement;
        }
        if (!ringed || ringed === document.body) return null;
        const ring = rgba(getComputedStyle(ringed).outlineColor);
        const layers: ReturnType<typeof rgba>[] = [];
        for (let behind = ringed.parentElement; behind; behind = behind.parentElement) {
          const layer = rgba(getComputedStyle(behind).backgroundColor);
          if (layer.a > 0) layers.unshift(layer);
          if (layer.a === 1) break;
        }
        const base = layers.reduce(
          (under, over) => ({
            r: under.r * (1 - over.a) + over.r * over.a,
            g: under.g * (1 - over.a) + over.g * over.a,
            b: under.b * (1 - over.a) + over.b * over.a,
            a: 1,
          }),
          rgba(getComputedStyle(document.documentElement).backgroundColor),
        );
        const [light, dark] = [luminance(ring), luminance(base)].sort((x, y) => y - x);
        const ratio = ((light ?? 0) + 0.05) / ((dark ?? 0) + 0.05);
        const name = `${ringed.tagName.toLowerCase()}.${ringed.getAttribute('class') ?? ''}`;
        return { name, ratio: Math.round(ratio * 100) / 100 };
      });
      if (ring && ring.ratio < 3) faint.add(`${ring.name} ${ring.ratio}:1`);
    }
    return [...faint];
  }

  it.each(rows)('gives the $name palette its colours and rings of 3:1', async (row) => {
    const signedOut = await openHostedPage(browser);
    await row.prepare(signedOut);
    await signedOut.goto(`${appOrigin}/#/login`);
    await signedOut.locator('.site-form').waitFor();
    await expectStyles(signedOut, row.site);
    expect(await faintRings(signedOut, 12)).toEqual([]);
    await signedOut.context().close();

    const page = await signInThroughUi(browser, appOrigin, owner, row.prepare);
    await page.locator('.otp').first().waitFor();
    await expectStyles(page, row.dashboard);
    // Dock, top bar, cards, rail: every ring of the Accounts section, then of Settings and a dialog.
    expect(await faintRings(page, 45)).toEqual([]);
    await dock(page, 'Settings').click();
    expect(await faintRings(page, 40)).toEqual([]);
    await page.getByRole('button', { name: 'Built around your trust' }).click();
    await page.getByRole('dialog').waitFor();
    expect(await faintRings(page, 6)).toEqual([]);
    await page.context().close();
  });

  it("finds the light palette's faint rings, which it keeps on purpose", async () => {
    const page = await signInThroughUi(browser, appOrigin, owner);
    await page.locator('.otp').first().waitFor();
    expect(await faintRings(page, 12)).not.toEqual([]);
    await page.context().close();
  });

  const firstPaints: readonly { name: string; prepare: (page: Page) => Promise<void> }[] = [
    { name: 'dark chosen in Settings', prepare: storePaletteChoices('dark', false) },
    {
      name: 'dark from the desktop',
      prepare: (page) => page.emulateMedia({ colorScheme: 'dark' }),
    },
    { name: 'more contrast chosen in Settings', prepare: storePaletteChoices('system', true) },
  ];
  it.each(firstPaints)('has the palette of $name in place before the first paint', async (row) => {
    const page = await openHostedPage(browser);
    await row.prepare(page);
    // The root element may not exist yet when this runs: the whole document is watched.
    await page.addInitScript(() => {
      const observer = new MutationObserver(() => {
        const root = document.documentElement;
        if (root.dataset.theme) {
          observer.disconnect();
          root.dataset.paletteAt = String(performance.now());
        }
      });
      observer.observe(document, { subtree: true, attributeFilter: ['data-theme'] });
    });
    await page.goto(`${appOrigin}/#/login`);
    await page.locator('.site-form').waitFor();
    const { paletteAt, firstPaint } = await page.evaluate(() => ({
      paletteAt: Number(document.documentElement.dataset.paletteAt),
      firstPaint: performance.getEntriesByName('first-paint')[0]?.startTime ?? 0,
    }));
    expect(firstPaint).toBeGreaterThan(0);
    expect(paletteAt).toBeLessThan(firstPaint);
    await page.context().close();
  });
});
