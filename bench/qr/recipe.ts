// What every kind of corpus image shares: its output, its colours, its symbol settings.
import { importLongSide } from '../../ui/enrolment/qr-capture';
import type { Random } from './random';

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

/** Light pages, dark-mode pages, or faded prints with little contrast left. */
export type Theme = 'light' | 'dark' | 'faded';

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

export function colours(random: Random, theme: Theme, surface: 'screen' | 'paper'): Colours {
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

/** The factor by which the app scales an image of this size before decoding. */
export const appScale = (width: number, height: number) =>
  Math.min(1, importLongSide / Math.max(width, height));
export const errorCorrection = (random: Random) =>
  random.pick(['L', 'M', 'M', 'M', 'Q', 'H'] as const);
