// Phone photos of a screen or a printed sheet showing the setup page.
import { framePage, meanSide } from './framing';
import { setupPage } from './pages';
import { longPayload, ordinaryPayload } from './payloads';
import type { Random } from './random';
import { appScale, colours, errorCorrection, type Format, type Recipe, type Theme } from './recipe';
import { paperPhotoArgs, screenPhotoArgs } from './scenes';
import { renderSymbol, type SymbolStyle } from './symbol';

interface PhotoRecipe {
  name: string;
  formats: readonly Format[];
  surface: 'screen' | 'paper';
  theme: Theme;
  long: boolean;
  /** The symbol's side as a fraction of the photo's height. */
  span: [number, number];
  angle: (random: Random) => number;
  glare: boolean;
  /** Length of the hand's shake in photo pixels; none when absent. */
  shake?: [number, number];
  blur: [number, number];
  noise: [number, number];
  exposure: [number, number];
  quality: [number, number];
}

const photoSizes = [
  [4000, 3000],
  [4032, 3024],
  [3264, 2448],
  [2592, 1944],
] as const;

export function photo(recipe: PhotoRecipe): Recipe {
  return {
    name: recipe.name,
    formats: recipe.formats,
    async build(random, symbolFile) {
      const payload = recipe.long ? longPayload(random) : ordinaryPayload(random);
      const palette = colours(random, recipe.theme, recipe.surface);
      const style: SymbolStyle = {
        errorCorrection: errorCorrection(random),
        // On screens, a module a few screen pixels wide keeps the camera near
        // the pitch where the pixel grid turns into moiré.
        modulePx: recipe.surface === 'screen' ? random.integer(4, 9) : random.integer(6, 12),
        margin: random.integer(2, 4),
        dark: palette.dark,
        light: palette.background,
      };
      const symbol = await renderSymbol(symbolFile, payload, style);
      const pageWidth = Math.round(symbol.size * random.between(1.6, 2.6));
      const pageHeight = Math.round(symbol.size * random.between(1.4, 2.2));
      const page = setupPage(random, { width: pageWidth, height: pageHeight, ...palette }, symbol);
      const [width, height] = random.pick(photoSizes);
      const framed = framePage(
        random,
        page,
        { width, height },
        {
          span: recipe.span,
          tilt: random.between(0.02, 0.07),
          angle: recipe.angle(random),
        },
      );
      const side = meanSide(framed.symbol);
      const shot = {
        width,
        height,
        quad: framed.quad,
        surround:
          recipe.surface === 'screen'
            ? random.pick(['#101010', '#1b1b1d', '#2a2a2a'])
            : random.pick(['#6b5a48', '#8d8478', '#3f4a55']),
        blur: random.between(...recipe.blur),
        ...(recipe.shake
          ? { motion: { length: random.between(...recipe.shake), angle: random.between(0, 180) } }
          : {}),
        exposure: random.between(...recipe.exposure),
        shade: { angle: random.between(0, 360), darkest: random.between(0.7, 0.95) },
        ...(recipe.glare
          ? {
              glare: {
                at: framed.symbol[random.integer(0, 3)] ?? { x: width / 2, y: height / 2 },
                radius: side * random.between(0.5, 0.9),
                strength: random.between(0.4, 0.65),
              },
            }
          : {}),
        tint: random.pick(['#ffd9a0', '#cfe0ff', '#ffffff']),
        tintPercent: random.between(0, 12),
        noise: random.between(...recipe.noise),
      };
      const args =
        recipe.surface === 'screen' ? screenPhotoArgs(page, shot) : paperPhotoArgs(page, shot);
      return {
        args,
        payload,
        modulePx: (side / symbol.size) * style.modulePx * appScale(width, height),
        quality: random.integer(...recipe.quality),
      };
    },
  };
}
