// The kinds of image people import or point the camera at, each with the
// ranges its random parameters are drawn from.
import { framePage, meanSide } from './framing';
import { croppedPage, setupPage } from './pages';
import { longPayload, ordinaryPayload } from './payloads';
import type { Random } from './random';
import { pageArgs, paperPhotoArgs, screenPhotoArgs, type Page } from './scenes';
import { renderSymbol, type SymbolStyle } from './symbol';

export type Format = 'png' | 'jpeg' | 'webp' | 'gif' | 'bmp';

export interface Built {
  /** convert arguments that produce the image, without the output file. */
  args: string[];
  payload: string;
  /** Pixels per module once the app has scaled the image. */
  modulePx: number;
  /** JPEG or WebP quality; lossless when absent. */
  quality?: number;
}

export interface Recipe {
  name: string;
  /** Formats of the recipe's images, taken in turn. */
  formats: readonly Format[];
  build(random: Random, symbolFile: string): Promise<Built>;
}

type Theme = 'light' | 'dark' | 'faded';

interface Colours {
  background: string;
  ink: string;
  dark: string;
}

const grey = (level: number) => {
  const hex = Math.round(level * 255)
    .toString(16)
    .padStart(2, '0');
  return `#${hex}${hex}${hex}`;
};

function colours(random: Random, theme: Theme, surface: 'screen' | 'paper'): Colours {
  if (theme === 'dark') {
    return {
      background: random.pick(['#121212', '#1e1e1e', '#202124', '#0d1117']),
      ink: random.pick(['#3c4043', '#30363d']),
      dark: random.pick(['#e8eaed', '#ffffff', '#c9d1d9']),
    };
  }
  if (theme === 'faded') {
    const paper = random.between(0.74, 0.86);
    return {
      background: grey(paper),
      ink: grey(paper - 0.2),
      dark: grey(paper - random.between(0.3, 0.4)),
    };
  }
  return surface === 'paper'
    ? {
        background: random.pick(['#f4f1ea', '#ffffff', '#ecebe6']),
        ink: '#5f5f5f',
        dark: grey(random.between(0.05, 0.2)),
      }
    : {
        background: random.pick(['#ffffff', '#f6f7f9', '#fafafa']),
        ink: random.pick(['#d5d8dc', '#c4c9d0']),
        dark: random.pick(['#000000', '#202124']),
      };
}

const appScale = (width: number, height: number) => Math.min(1, 2200 / Math.max(width, height));
const errorCorrection = (random: Random) => random.pick(['L', 'M', 'M', 'M', 'Q', 'H'] as const);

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

function screenshot(recipe: ScreenshotRecipe): Recipe {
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
      const smallest = 2.5 / Math.min(recipe.rescale[0], 2200 / width);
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

function photo(recipe: PhotoRecipe): Recipe {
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

const upright = (random: Random) => random.between(-8, 8);
const anyAngle = (random: Random) => random.between(15, 345);

/** Twelve kinds of image, five of each in a corpus of sixty. */
export const recipes: readonly Recipe[] = [
  screenshot({
    name: 'screenshot',
    formats: ['png', 'bmp', 'gif', 'webp', 'png'],
    theme: 'light',
    long: false,
    modulePx: [3, 8],
    rescale: [0.5, 1],
  }),
  screenshot({
    name: 'screenshot-dark',
    formats: ['png', 'webp', 'gif', 'bmp', 'jpeg'],
    theme: 'dark',
    long: false,
    modulePx: [3, 8],
    rescale: [0.5, 1],
    quality: [60, 85],
  }),
  screenshot({
    name: 'cropped-no-quiet-zone',
    formats: ['jpeg', 'png', 'webp', 'gif', 'jpeg'],
    theme: 'light',
    long: false,
    modulePx: [4, 9],
    rescale: [0.6, 1.4],
    cropMargin: [0, 0, 1],
    quality: [40, 70],
  }),
  screenshot({
    name: 'long-label-screenshot',
    formats: ['png', 'gif', 'bmp', 'webp', 'jpeg'],
    theme: 'light',
    long: true,
    modulePx: [3, 5],
    rescale: [0.7, 1],
    quality: [70, 90],
  }),
  photo({
    name: 'screen-photo',
    formats: ['jpeg', 'jpeg', 'webp', 'jpeg', 'webp'],
    surface: 'screen',
    theme: 'light',
    long: false,
    span: [0.2, 0.5],
    angle: upright,
    glare: false,
    blur: [0.8, 2.2],
    noise: [0.2, 0.6],
    exposure: [0.85, 1.1],
    quality: [75, 92],
  }),
  photo({
    name: 'screen-photo-dark',
    formats: ['jpeg', 'webp', 'jpeg', 'jpeg', 'webp'],
    surface: 'screen',
    theme: 'dark',
    long: false,
    span: [0.2, 0.5],
    angle: upright,
    glare: false,
    blur: [0.8, 2.2],
    noise: [0.2, 0.6],
    exposure: [0.9, 1.2],
    quality: [75, 92],
  }),
  photo({
    name: 'paper-glare',
    formats: ['jpeg', 'jpeg', 'webp', 'jpeg', 'jpeg'],
    surface: 'paper',
    theme: 'light',
    long: false,
    span: [0.2, 0.5],
    angle: upright,
    glare: true,
    blur: [0.8, 2],
    noise: [0.2, 0.6],
    exposure: [0.8, 1.05],
    quality: [75, 92],
  }),
  photo({
    name: 'paper-low-contrast',
    formats: ['jpeg', 'webp', 'jpeg', 'jpeg', 'webp'],
    surface: 'paper',
    theme: 'faded',
    long: false,
    span: [0.2, 0.45],
    angle: upright,
    glare: false,
    blur: [0.8, 2],
    noise: [0.4, 0.9],
    exposure: [0.6, 0.9],
    quality: [70, 88],
  }),
  photo({
    name: 'small-in-large',
    formats: ['jpeg', 'jpeg', 'webp', 'jpeg', 'jpeg'],
    surface: 'paper',
    theme: 'light',
    long: false,
    span: [0.1, 0.15],
    angle: upright,
    glare: false,
    blur: [0.8, 1.6],
    noise: [0.2, 0.5],
    exposure: [0.85, 1.05],
    quality: [80, 92],
  }),
  photo({
    name: 'rotated',
    formats: ['jpeg', 'webp', 'jpeg', 'jpeg', 'webp'],
    surface: 'screen',
    theme: 'light',
    long: false,
    span: [0.2, 0.45],
    angle: anyAngle,
    glare: false,
    blur: [0.8, 2],
    noise: [0.2, 0.6],
    exposure: [0.85, 1.1],
    quality: [75, 92],
  }),
  photo({
    name: 'long-label-photo',
    formats: ['jpeg', 'jpeg', 'webp', 'jpeg', 'webp'],
    surface: 'paper',
    theme: 'light',
    long: true,
    span: [0.3, 0.6],
    angle: upright,
    glare: false,
    blur: [0.8, 1.8],
    noise: [0.2, 0.5],
    exposure: [0.85, 1.05],
    quality: [80, 92],
  }),
  photo({
    name: 'shaken',
    formats: ['jpeg', 'webp', 'jpeg', 'jpeg', 'jpeg'],
    surface: 'paper',
    theme: 'light',
    long: false,
    span: [0.2, 0.45],
    angle: upright,
    glare: false,
    shake: [3, 8],
    blur: [0.8, 1.6],
    noise: [0.2, 0.5],
    exposure: [0.85, 1.05],
    quality: [75, 92],
  }),
];
