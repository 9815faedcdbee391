// The QR Code decoder (ISO/IEC 18004) of the enrolment dialog, loaded on first
// use as its own chunk. Pure computation over the pixel array: no DOM, canvas
// or WebAssembly, so it runs the same in the web view and in Node.
import {
  halved,
  inverted,
  lumaOf,
  padded,
  stretched,
  type LumaPlane,
} from './qr-decoding/luma-plane';
import { readSymbol } from './qr-decoding/read-symbol';

interface Attempt {
  name: string;
  /** Looks at the inverted image, so finds light-on-dark symbols as ordinary ones. */
  inverted: boolean;
  prepare: (plane: LumaPlane) => LumaPlane;
}

const quietZone = (plane: LumaPlane) =>
  padded(plane, Math.ceil(0.1 * Math.max(plane.width, plane.height)));

// Tried in turn until one finds a symbol; a failing image runs them all, within the budget below.
// The decoder reads either polarity in one pass, yet an explicitly inverted
// image takes it down other paths and finds symbols the plain pass misses.
const attempts: readonly Attempt[] = [
  { name: 'plain', inverted: false, prepare: (plane) => plane },
  { name: 'inverted', inverted: true, prepare: inverted },
  { name: 'half', inverted: false, prepare: halved },
  { name: 'half inverted', inverted: true, prepare: (plane) => inverted(halved(plane)) },
  { name: 'stretched', inverted: false, prepare: stretched },
  { name: 'stretched inverted', inverted: true, prepare: (plane) => inverted(stretched(plane)) },
  { name: 'quiet zone', inverted: false, prepare: quietZone },
  { name: 'quiet zone inverted', inverted: true, prepare: (plane) => inverted(quietZone(plane)) },
];

// A failing image stops trying before this much time would pass, judging the
// next attempt by the longest so far: an import is not kept waiting for long.
const budgetMs = 700;

// The decoder's own limit; larger images are halved until they fit.
const largestSide = 4096;

export interface QrReading {
  text: string;
  /** The attempt that found it, for the benchmark's account of which ones earn their time. */
  attempt: string;
}

/** Like decodeQr, and also says which attempt found the symbol. */
export function readQr(
  pixels: Uint8ClampedArray,
  width: number,
  height: number,
  tryBothPolarities: boolean,
): QrReading | null {
  if (pixels.length !== 4 * width * height) {
    throw new RangeError(
      `expected ${4 * width * height} bytes of RGBA pixels, got ${pixels.length}`,
    );
  }
  const started = performance.now();
  let plane = lumaOf(pixels, width, height);
  while (Math.max(plane.width, plane.height) > largestSide) plane = halved(plane);
  let longest = 0;
  for (const attempt of attempts) {
    if (attempt.inverted && !tryBothPolarities) continue;
    const before = performance.now();
    if (before - started + longest > budgetMs) break;
    const reading = readSymbol(attempt.prepare(plane));
    longest = Math.max(longest, performance.now() - before);
    if (!reading) continue;
    const darkOnLight = reading.darkOnLight !== attempt.inverted;
    if (darkOnLight || tryBothPolarities) return { text: reading.text, attempt: attempt.name };
  }
  return null;
}

/**
 * Finds a QR code in RGBA pixels (4 × width × height bytes, row by row from
 * the top left) and returns its text, byte segments read as UTF-8, or null.
 * Without tryBothPolarities only dark modules on a light ground count; with
 * it, light-on-dark symbols count too and the inverted image is tried after
 * the image as it is.
 */
export function decodeQr(
  pixels: Uint8ClampedArray,
  width: number,
  height: number,
  tryBothPolarities: boolean,
): string | null {
  return readQr(pixels, width, height, tryBothPolarities)?.text ?? null;
}
