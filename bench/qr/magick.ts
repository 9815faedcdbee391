import { execFileSync } from 'node:child_process';
import { importLongSide } from '../../ui/enrolment/qr-capture';
import { scanSize } from '../../ui/enrolment/scan-size';

// /usr/local/bin/convert on this kind of machine is a stand-in that handles a
// few conversions only; the corpus needs ImageMagick itself (Debian imagemagick).
const convertProgram = '/usr/bin/convert';

/** Runs ImageMagick's convert with these arguments; returns what it wrote to stdout. */
export function convert(args: readonly string[]): Buffer {
  return execFileSync(convertProgram, args, {
    maxBuffer: 1 << 30,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
}

export interface Size {
  width: number;
  height: number;
}

/** The pixel size of an image file's first frame. */
export function imageSize(file: string): Size {
  const [width, height] = convert([`${file}[0]`, '-format', '%w %h', 'info:'])
    .toString()
    .split(' ')
    .map(Number);
  if (!width || !height) throw new Error(`${file} has no size`);
  return { width, height };
}

/** RGBA pixels of whatever convert makes of these arguments at this size. */
function rgba(args: readonly string[], size: Size): Uint8ClampedArray {
  const raw = convert([...args, '-depth', '8', 'rgba:-']);
  if (raw.length !== size.width * size.height * 4) throw new Error('unexpected pixel count');
  return new Uint8ClampedArray(raw.buffer, raw.byteOffset, raw.length);
}

/**
 * RGBA pixels of the first frame at the size the app decodes it: the longer
 * side scaled as an import scales it, halves rounded up. A triangle filter stands in
 * for the web view's bilinear drawImage.
 */
export function appPixels(file: string): { pixels: Uint8ClampedArray } & Size {
  const size = imageSize(file);
  const longSide = Math.max(size.width, size.height);
  const { width, height } = scanSize(size.width, size.height, importLongSide, longSide);
  const pixels = rgba(
    [`${file}[0]`, '-alpha', 'set', '-filter', 'Triangle', '-resize', `${width}x${height}!`],
    { width, height },
  );
  return { pixels, width, height };
}

/** A cluttered, noisy scene without any symbol, to time a decode that finds nothing. */
export function sceneWithoutSymbol(size: Size): Uint8ClampedArray {
  return rgba(
    [
      '-seed',
      '1',
      '-size',
      `${size.width}x${size.height}`,
      'plasma:grey30-grey85',
      '-blur',
      '0x1.5',
      '-attenuate',
      '0.5',
      '+noise',
      'Gaussian',
      '-alpha',
      'set',
    ],
    size,
  );
}
