// Every screen and dialog under axe-core in Chromium, against the real
// identity emulator and vault service, in each palette: no serious or
// critical violation. The light palette alone keeps some faint colour pairs
// on purpose, listed below with their measured ratios; the dark and the
// more-contrast palettes admit none.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { type AxeViolation, type ContrastData, seriousViolations } from './support/axe';
import { launchBrowser, openHostedPage } from './support/browser';
import { storePaletteChoices } from './support/palette-choices';
import { qrPng } from './support/qr-images';
import { signInThroughUi } from './support/signed-in';
import { type VaultUser, vaultUsers } from './support/vault-user';

const { appOrigin, emulatorOrigin, vaultOrigin } = inject('e2e');
const users = vaultUsers(emulatorOrigin, vaultOrigin);
const secret = 'JBSWY3DPEHPK3PXP';

/** `top` laid at `opacity` over `base`, as the browser composes them (#rrggbb). */
function over(base: string, top: string, opacity: number): string {
  const channel = (hex: string, at: number) => parseInt(hex.slice(1 + 2 * at, 3 + 2 * at), 16);
  const mixed = [0, 1, 2].map((at) =>
    Math.round(channel(base, at) * (1 - opacity) + channel(top, at) * opacity),
  );
  return `#${mixed.map((value) => value.toString(16).padStart(2, '0')).join('')}`;
}

/**
 * Failing contrast pairs that the visual style fixes on purpose, foreground
 * first, in lower-case hex as axe reports them. Only pairs whose two colours
 * are both palette colours, or palette colours laid over each other at the
 * opacity the stylesheet states, are admitted; any other failing pair is a
 * fault in the stylesheet and fails the test.
 */
const allowedPairs: readonly { fg: string; bg: string; what: string }[] = [
  { fg: '#82675b', bg: '#f1dfd3', what: 'site frame muted text on the story panel' },
  { fg: '#7d8576', bg: '#fbf5f0', what: 'dashboard muted text on the dashboard background' },
  { fg: '#7d8576', bg: '#ffffff', what: 'dashboard muted text on white cards' },
  { fg: '#7d8576', bg: '#fffaf6', what: 'dashboard muted text on the top bar colour' },
  { fg: '#bd4d57', bg: '#fff0f1', what: 'danger buttons' },
  { fg: '#f3ded5', bg: '#a6543a', what: 'dock labels on the accent' },
  // The dock's "Add account" lies on white at 8 % opacity over the accent.
  { fg: '#f3ded5', bg: over('#a6543a', '#ffffff', 0.08), what: 'dock "Add account"' },
  // The current section's dock button: white text on white at 12 % opacity over the accent.
  { fg: '#ffffff', bg: over('#a6543a', '#ffffff', 0.12), what: 'the current dock section' },
];

interface Seen {
  readonly ratio: number;
  readonly screens: Set<string>;
  readonly elements: Set<string>;
  count: number;
}
/** Allowed pairs as they were met, for the printout at the end. */
const seenAllowed = new Map<string, Seen>();

const pairKey = ({ fg, bg }: { fg: string; bg: string }) => `${fg} on ${bg}`;
const measuredPair = (data: ContrastData) => pairKey({ fg: data.fgColor, bg: data.bgColor });

/** The violations at `where` that no pair of `allowed` explains, one readable line each. */
function unexplained(
  where: string,
  violations: readonly AxeViolation[],
  allowed: readonly { fg: string; bg: string }[],
): string[] {
  const lines: string[] = [];
  for (const violation of violations) {
    for (const node of violation.nodes) {
      const data = node.contrast;
      if (data && allowed.some((pair) => pairKey(pair) === measuredPair(data))) {
        const key = measuredPair(data);
        const seen = seenAllowed.get(key) ?? {
          ratio: data.contrastRatio,
          screens: new Set<string>(),
          elements: new Set<string>(),
          count: 0,
        };
        seen.count += 1;
        seen.screens.add(where);
        seen.elements.add(node.target.split(' > ').slice(-2).join(' > '));
        seenAllowed.set(key, seen);
        continue;
      }
      const measured = data
        ? ` ${measuredPair(data)} ${data.contrastRatio}:1 (needs ${data.expectedContrastRatio}, ${data.fontSize} ${data.fontWeight})`
        : '';
      lines.push(
        `${where}: ${violation.id} [${violation.impact}] ${node.target}${measured} ${node.html.slice(0, 160)}`,
      );
    }
  }
  return lines;
}

let browser: Browser;
let owner: VaultUser;

beforeAll(async () => {
  browser = await launchBrowser();
  // Every card kind: the owner's own, one the owner shares, one shared with the owner.
  owner = await users.verified();
  const member = await users.verified();
  const other = await users.verified();
  await users.everyCardKind(owner, ['GitHub', 'Figma'], { member, sharer: other });
});

afterAll(async () => {
  await browser?.close();
  for (const [pair, seen] of seenAllowed) {
    const what = allowedPairs.find((allowed) => pairKey(allowed) === pair)?.what;
    const elements = [...seen.elements].slice(0, 6).join(', ');
    console.log(
      `allowed contrast ${pair} (${what}): ${seen.ratio}:1, ${seen.count} elements ` +
        `on ${[...seen.screens].join(', ')} (e.g. ${elements})`,
    );
  }
});

const dock = (page: Page, name: string) =>
  page.getByRole('navigation', { name: 'App navigation' }).getByRole('button', { name });
const card = (page: Page, name: string) => page.locator('.account-card').filter({ hasText: name });

interface Palette {
  readonly name: string;
  /** Sets up a fresh page, before its first load, to show the palette. */
  readonly prepare: (page: Page) => Promise<void>;
  /** What the root element says once the page runs: data-theme and data-contrast. */
  readonly shows: readonly [theme: string, contrast: string | null];
  readonly allowed: typeof allowedPairs;
}

/** The desktop's preferences through Chromium's emulation, and the choices of Settings. */
const palettes: readonly Palette[] = [
  { name: 'light', prepare: async () => undefined, shows: ['light', null], allowed: allowedPairs },
  {
    name: 'dark, from the desktop',
    prepare: (page) => page.emulateMedia({ colorScheme: 'dark' }),
    shows: ['dark', null],
    allowed: [],
  },
  {
    name: 'more contrast, from the desktop',
    prepare: (page) => page.emulateMedia({ contrast: 'more' }),
    shows: ['light', 'more'],
    allowed: [],
  },
  {
    name: 'dark with more contrast, chosen in Settings',
    prepare: storePaletteChoices('dark', true),
    shows: ['dark', 'more'],
    allowed: [],
  },
];

/** Fails unless the page shows `palette`, so that no palette passes by being absent. */
async function expectPalette(page: Page, palette: Palette): Promise<void> {
  const shown = await page.evaluate(() => [
    document.documentElement.getAttribute('data-theme'),
    document.documentElement.getAttribute('data-contrast'),
  ]);
  expect(shown).toEqual(palette.shows);
}

describe.each(palettes)('in the $name palette', (palette) => {
  describe('signed out', () => {
    it('has no serious violation on the sign-in and register pages', async () => {
      const page = await openHostedPage(browser);
      await palette.prepare(page);
      const failures: string[] = [];
      for (const [where, route, heading] of [
        ['sign-in', '/login', 'Sign in to Mossgate.'],
        ['register', '/register', 'Create account'],
      ] as const) {
        await page.goto(`${appOrigin}/#${route}`);
        await page.getByRole('heading', { name: heading }).waitFor();
        await expectPalette(page, palette);
        failures.push(...unexplained(where, await seriousViolations(page), palette.allowed));
      }
      expect(failures).toEqual([]);
    });
  });

  describe('signed in', () => {
    let page: Page;
    beforeAll(async () => {
      page = await signInThroughUi(browser, appOrigin, owner, palette.prepare);
      await card(page, 'Notion').waitFor();
      await expectPalette(page, palette);
    });
    afterAll(() => page.context().close());

    it('has no serious violation in any dock section', async () => {
      const sections: readonly [string, () => Promise<unknown>][] = [
        [
          'Accounts',
          async () => {
            await page.locator('.otp').first().waitFor();
            // Every card kind is on the page under test.
            expect(await page.locator('.card-footer').allTextContents()).toEqual([
              expect.stringMatching(/Shared with 1$/),
              expect.stringMatching(/Only you$/),
              expect.stringMatching(/Shared with you$/),
            ]);
            // A card in focus, reached as a keyboard user would: from the search, one Tab on.
            await page.keyboard.press('/');
            await page.keyboard.press('Tab');
            expect(await page.evaluate(() => document.activeElement?.className)).toBe(
              'account-card',
            );
          },
        ],
        ['Manage credentials', () => page.locator('.credential-account-card').first().waitFor()],
        [
          'credentials of GitHub',
          async () => {
            await page.locator('.credential-account-card').filter({ hasText: 'GitHub' }).click();
            await page.getByLabel('Username or email').waitFor();
          },
        ],
        ['Shared access', () => page.locator('.access-row').first().waitFor()],
        ['Activity log', () => page.locator('.event-row').first().waitFor()],
        ['Settings', () => page.getByRole('switch', { name: 'Hide verification codes' }).waitFor()],
      ];
      const failures: string[] = [];
      for (const [where, ready] of sections) {
        const section = where.startsWith('credentials of') ? undefined : where;
        if (section) await dock(page, section).click();
        await ready();
        failures.push(...unexplained(where, await seriousViolations(page), palette.allowed));
      }
      expect(failures).toEqual([]);
    });

    it('has no serious violation in any dialog', async () => {
      const dialog = page.getByRole('dialog');
      const dialogs: readonly [string, () => Promise<unknown>][] = [
        ['add: scan step', () => dock(page, 'Add account').click()],
        [
          'add: manual entry',
          async () => {
            await dock(page, 'Add account').click();
            await dialog.getByRole('button', { name: 'Enter setup key manually' }).click();
            await dialog.getByLabel('Authenticator setup key').waitFor();
          },
        ],
        [
          'add: review of a QR image',
          async () => {
            await dock(page, 'Add account').click();
            const png = await qrPng(
              `otpauth://totp/Figma:ana%40example.com?secret=${secret}&issuer=Figma`,
            );
            await page
              .locator('.setup-file')
              .setInputFiles({ name: 'figma.png', mimeType: 'image/png', buffer: png });
            await dialog.getByText('QR read — ready for your review').waitFor();
          },
        ],
        [
          'share: owned account',
          () => card(page, 'GitHub').getByRole('button', { name: 'Shared with 1' }).click(),
        ],
        [
          'share: shared with me',
          () => card(page, 'Notion').getByRole('button', { name: 'Shared with you' }).click(),
        ],
        ['manage', () => page.getByRole('button', { name: 'Manage Figma' }).click()],
        [
          'remove',
          async () => {
            await page.getByRole('button', { name: 'Manage Figma' }).click();
            await dialog.getByRole('button', { name: 'Remove account' }).click();
            await dialog.getByRole('heading', { name: 'Remove account?' }).waitFor();
          },
        ],
        ['help', () => page.getByRole('button', { name: 'A little help getting started' }).click()],
        ['security', () => page.getByRole('button', { name: 'Built around your trust' }).click()],
        ['workspace', () => page.getByRole('button', { name: 'My personal vault' }).click()],
        ['shortcuts', () => page.keyboard.press('?')],
        [
          'import: choosing',
          async () => {
            await dock(page, 'Settings').click();
            await page.getByRole('button', { name: 'Import', exact: true }).click();
          },
        ],
        [
          'import: preview',
          async () => {
            await dock(page, 'Settings').click();
            await page.getByRole('button', { name: 'Import', exact: true }).click();
            const list = [
              `otpauth://totp/Acme:ana?secret=${secret}`,
              'otpauth://hotp/Counter:ana?secret=GEZDGNBVGY3TQOJQ',
              'otpauth://totp/ana?secret=MFRGGZDFMZTWQ2LK',
            ].join('\n');
            await page.getByLabel('Choose export file').setInputFiles({
              name: 'list.txt',
              mimeType: 'text/plain',
              buffer: Buffer.from(list),
            });
            await dialog.getByRole('table').waitFor();
          },
        ],
        [
          'export',
          async () => {
            await dock(page, 'Settings').click();
            await page.getByRole('button', { name: 'Export', exact: true }).click();
          },
        ],
        [
          'deleteAccount',
          async () => {
            await dock(page, 'Settings').click();
            await page.getByRole('button', { name: 'Delete account' }).click();
          },
        ],
      ];
      const failures: string[] = [];
      for (const [where, open] of dialogs) {
        await dock(page, 'Accounts').click();
        await open();
        await dialog.waitFor();
        failures.push(...unexplained(where, await seriousViolations(page), palette.allowed));
        await page.keyboard.press('Escape');
        await dialog.waitFor({ state: 'detached' });
      }
      expect(failures).toEqual([]);
      // Sixteen dialogs, each opened, measured and closed: more than one test's usual time.
    }, 180_000);
  });
});
