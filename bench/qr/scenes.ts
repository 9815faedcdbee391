// ImageMagick argument lists for the scenes of the corpus: a page (screen or
// sheet) holding the symbol, and the camera that photographs it.
import type { Point } from './geometry';

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** A rendered symbol image: `size` pixels square, quiet zone included. */
export interface SymbolImage {
  file: string;
  size: number;
}

export interface Page {
  width: number;
  height: number;
  background: string;
  /** Colour of the text lines and boxes around the symbol. */
  ink: string;
  symbol: SymbolImage;
  at: Point;
  decorations: readonly Rect[];
}

export interface Shot {
  width: number;
  height: number;
  /** Where the page's corners land in the photo, clockwise from the top left. */
  quad: readonly Point[];
  /** Whatever the camera sees around the page: bezel, desk, table. */
  surround: string;
  /** Defocus, in photo pixels. */
  blur: number;
  motion?: { length: number; angle: number };
  /** Overall brightness factor of the exposure. */
  exposure: number;
  /** Light falling off across the frame: darkest edge as a fraction of full. */
  shade: { angle: number; darkest: number };
  glare?: { at: Point; radius: number; strength: number };
  tint: string;
  tintPercent: number;
  noise: number;
}

// Each screen pixel becomes a 3 × 3 cell with a dark gap on two sides, so a
// camera that samples the grid at a different pitch records moiré.
const screenCell = 3;

const rectangle = ({ x, y, width, height }: Rect) =>
  `rectangle ${Math.round(x)},${Math.round(y)} ${Math.round(x + width - 1)},${Math.round(y + height - 1)}`;

/** The page as shown on a screen or printed on a sheet, before any camera. */
export function pageArgs(page: Page): string[] {
  return [
    '-size',
    `${page.width}x${page.height}`,
    `xc:${page.background}`,
    '-fill',
    page.ink,
    ...page.decorations.flatMap((box) => ['-draw', rectangle(box)]),
    page.symbol.file,
    '-geometry',
    `+${Math.round(page.at.x)}+${Math.round(page.at.y)}`,
    '-composite',
  ];
}

function perspective(page: Page, shot: Shot, scale: number): string[] {
  const source = [
    { x: 0, y: 0 },
    { x: page.width * scale, y: 0 },
    { x: page.width * scale, y: page.height * scale },
    { x: 0, y: page.height * scale },
  ];
  const pairs = source
    .map((from, index) => {
      const to = shot.quad[index] ?? from;
      return `${from.x},${from.y} ${to.x.toFixed(1)},${to.y.toFixed(1)}`;
    })
    .join('  ');
  return [
    '-background',
    shot.surround,
    '-virtual-pixel',
    'background',
    '-define',
    `distort:viewport=${shot.width}x${shot.height}+0+0`,
    '-distort',
    'Perspective',
    pairs,
    '+repage',
  ];
}

function camera(shot: Shot): string[] {
  const { width, height } = shot;
  const args = ['-blur', `0x${shot.blur.toFixed(2)}`];
  if (shot.motion) {
    args.push('-motion-blur', `0x${shot.motion.length.toFixed(2)}+${shot.motion.angle.toFixed(0)}`);
  }
  const darkest = Math.round(shot.shade.darkest * 100);
  args.push(
    '(',
    '-size',
    `${width}x${height}`,
    '-define',
    `gradient:angle=${shot.shade.angle.toFixed(0)}`,
    `gradient:white-gray(${darkest}%)`,
    ')',
    '-compose',
    'multiply',
    '-composite',
  );
  if (shot.glare) {
    const { at, radius, strength } = shot.glare;
    const diameter = Math.round(radius * 2);
    args.push(
      '(',
      '-size',
      `${diameter}x${diameter}`,
      `radial-gradient:gray(${Math.round(strength * 100)}%)-black`,
      ')',
      '-geometry',
      `+${Math.round(at.x - radius)}+${Math.round(at.y - radius)}`,
      '-compose',
      'screen',
      '-composite',
    );
  }
  args.push(
    '-compose',
    'over',
    '-evaluate',
    'multiply',
    shot.exposure.toFixed(3),
    '-fill',
    shot.tint,
    '-colorize',
    `${shot.tintPercent.toFixed(0)}%`,
    '-attenuate',
    shot.noise.toFixed(2),
    '+noise',
    'Gaussian',
  );
  return args;
}

/** A phone photo of a screen showing the page: pixel grid, perspective, optics, sensor. */
export function screenPhotoArgs(page: Page, shot: Shot): string[] {
  const gridWidth = page.width * screenCell;
  const gridHeight = page.height * screenCell;
  return [
    ...pageArgs(page),
    '-filter',
    'point',
    '-resize',
    `${gridWidth}x${gridHeight}!`,
    '(',
    '-size',
    `${screenCell}x${screenCell}`,
    'xc:white',
    '-fill',
    'gray(55%)',
    '-draw',
    `line ${screenCell - 1},0 ${screenCell - 1},${screenCell - 1}`,
    '-draw',
    `line 0,${screenCell - 1} ${screenCell - 1},${screenCell - 1}`,
    '-write',
    'mpr:cell',
    '+delete',
    ')',
    '(',
    '-size',
    `${gridWidth}x${gridHeight}`,
    'tile:mpr:cell',
    ')',
    '-compose',
    'multiply',
    '-composite',
    '-compose',
    'over',
    // Nearest-neighbour sampling lets the grid alias as a camera sensor does.
    '-interpolate',
    'nearest-neighbor',
    '-filter',
    'point',
    ...perspective(page, shot, screenCell),
    ...camera(shot),
  ];
}

/** A phone photo of a printed sheet: perspective, light fall-off, glare, optics, sensor. */
export function paperPhotoArgs(page: Page, shot: Shot): string[] {
  return [...pageArgs(page), ...perspective(page, shot, 1), ...camera(shot)];
}
