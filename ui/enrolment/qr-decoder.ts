import jsQR from 'jsqr';

/**
 * Finds a QR code in RGBA pixels: dark modules on light first, then, when
 * asked, the inverted image. Pure computation over the array, so it runs the
 * same in the web view and in Node.
 */
export function decodeQr(
  pixels: Uint8ClampedArray,
  width: number,
  height: number,
  tryBothPolarities: boolean,
): string | null {
  const found = jsQR(pixels, width, height, {
    inversionAttempts: tryBothPolarities ? 'attemptBoth' : 'dontInvert',
  });
  return found ? found.data : null;
}
