// The QR Code decoder (ISO/IEC 18004) of the enrolment dialog, loaded on first
// use as its own chunk. Pure computation over the pixel array: no DOM, canvas
// or WebAssembly, so it runs the same in the web view and in Node.
import {
  halved,
  inverted,
  lumaOf,
  mirrored,
  padded,
  stretched,
  transposed,
  type LumaPlane,
} from './qr-decoding/luma-plane';
import { readSymbol } from './qr-decoding/read-symbol';

interface View {
  name: string;
  prepare: (plane: LumaPlane) => LumaPlane;
}

const withQuietZone = (plane: LumaPlane) =>
  padded(plane, Math.ceil(0.1 * Math.max(plane.width, plane.height)));

// The decoder reads both polarities in one pass, yet it can lose a clear
// symbol to one unlucky fit of its grid. Shown the same image mirrored,
// transposed or otherwise changed, it starts along other paths and often
// succeeds, so these views are tried in turn, most rewarding first.
const views: readonly View[] = [
  { name: 'plain', prepare: (plane) => plane },
  { name: 'mirrored', prepare: mirrored },
  { name: 'transposed', prepare: transposed },
  { name: 'stretched', prepare: stretched },
  { name: 'half', prepare: halved },
  { name: 'quiet zone', prepare: withQuietZone },
];

// A failing image stops trying before this much time would pass, judging the
// next attempt by the longest so far: an import is not kept waiting for long.
// Callers that look again soon anyway, like the camera, give a smaller budget.
const importBudgetMs = 700;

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
  budgetMs = importBudgetMs,
): QrReading | null {
  if (pixels.length !== 4 * width * height) {
    throw new RangeError(
      `expected ${4 * width * height} bytes of RGBA pixels, got ${pixels.length}`,
    );
  }
  const started = performance.now();
  let plane = lumaOf(pixels, width, height);
  while (Math.max(plane.width, plane.height) > largestSide) plane = halved(plane);
  // Every view of the image as it is, then every view of the inverted image:
  // light-on-dark symbols are sometimes found only once inverted.
  const phases = tryBothPolarities ? [false, true] : [false];
  let longest = 0;
  for (const invert of phases) {
    const source = invert ? inverted(plane) : plane;
    for (const view of views) {
      const before = performance.now();
      // The first attempt always runs, however small the budget.
      if (longest > 0 && before - started + longest > budgetMs) return null;
      const reading = readSymbol(view.prepare(source));
      longest = Math.max(longest, performance.now() - before);
      if (!reading) continue;
      const darkOnLight = reading.darkOnLight !== invert;
      if (darkOnLight || tryBothPolarities) {
        return { text: reading.text, attempt: invert ? `${view.name} inverted` : view.name };
      }
    }
  }
  return null;
}

/**
 * Finds a QR code in RGBA pixels (4 × width × height bytes, row by row from
 * the top left) and returns its text, byte segments read as UTF-8, or null.
 * Without tryBothPolarities only dark modules on a light ground count; with
 * it, light-on-dark symbols count too and the inverted image is tried after
 * the image as it is. `budgetMs` bounds the time spent on an image without a
 * symbol; the first attempt always runs.
 */
export function decodeQr(
  pixels: Uint8ClampedArray,
  width: number,
  height: number,
  tryBothPolarities: boolean,
  budgetMs = importBudgetMs,
): string | null {
  return readQr(pixels, width, height, tryBothPolarities, budgetMs)?.text ?? null;
}
