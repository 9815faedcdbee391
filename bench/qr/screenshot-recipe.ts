// Screenshots of a setup page, whole or cropped to the symbol, as phones and
// messengers pass them on.
import { croppedPage, setupPage } from './pages';
import { longPayload, ordinaryPayload } from './payloads';
import { appScale, colours, errorCorrection, type Format, type Recipe, type Theme } from './recipe';
import { pageArgs, type Page } from './scenes';
import { renderSymbol, type SymbolStyle } from './symbol';

interface ScreenshotRecipe {
  name: string;
  formats: readonly Format[];
  theme: Theme;
  long: boolean;
  modulePx: [number, number];
  /** Downscaling by the phone or messenger that passed the screenshot on. */
  rescale: [number, number];
  /** Cropped to the symbol with this many modules of quiet zone; a whole page when absent. */
  cropMargin?: readonly number[];
  quality?: [number, number];
}

export function screenshot(recipe: ScreenshotRecipe): Recipe {
  return {
    name: recipe.name,
    formats: recipe.formats,
    async build(random, symbolFile) {
      const payload = recipe.long ? longPayload(random) : ordinaryPayload(random);
      const palette = colours(random, recipe.theme, 'screen');
      const [width, height] = random.pick([
        [1280, 800],
        [1440, 900],
        [1920, 1080],
        [2560, 1600],
      ] as const);
      // Below about 2.5 pixels a module, once the app has scaled the image
      // down, a screenshot no longer shows the symbol sharply.
      const smallest = 2.5 / Math.min(recipe.rescale[0], appScale(width, width));
      const modulePx = random.integer(
        Math.max(recipe.modulePx[0], Math.ceil(smallest)),
        recipe.modulePx[1],
      );
      const style: SymbolStyle = {
        errorCorrection: errorCorrection(random),
        modulePx,
        margin: recipe.cropMargin ? random.pick(recipe.cropMargin) : random.integer(2, 4),
        dark: palette.dark,
        light: palette.background,
      };
      const symbol = await renderSymbol(symbolFile, payload, style);
      const page: Page = recipe.cropMargin
        ? croppedPage(palette.background, symbol)
        : setupPage(random, { width, height, ...palette }, symbol);
      const rescale = random.between(...recipe.rescale);
      const outWidth = Math.round(page.width * rescale);
      const outHeight = Math.round(page.height * rescale);
      return {
        args: [...pageArgs(page), '-filter', 'Triangle', '-resize', `${outWidth}x${outHeight}!`],
        payload,
        modulePx: modulePx * rescale * appScale(outWidth, outHeight),
        ...(recipe.quality ? { quality: random.integer(...recipe.quality) } : {}),
      };
    },
  };
}
