import type { Page } from 'playwright-core';

/**
 * Prepares a fresh page to open with the palette choices Settings would have
 * stored, before its first script runs.
 */
export const storePaletteChoices =
  (appearance: string, moreContrast: boolean) => async (page: Page) => {
    await page.addInitScript(
      ([theme, more]) => {
        localStorage.setItem('mossgate.appearance', theme);
        localStorage.setItem('mossgate.moreContrast', more);
      },
      [appearance, String(moreContrast)] as const,
    );
  };
