import { decodeQR, type FinderPoints } from 'qr/decode.js';
import type { LumaPlane } from './luma-plane';
import { isDarkOnLight } from './polarity';

export interface SymbolReading {
  text: string;
  darkOnLight: boolean;
}

/**
 * One pass of the decoder over a brightness plane. It looks for symbols of
 * either polarity at once, so the reading says which one it found.
 */
export function readSymbol(plane: LumaPlane): SymbolReading | null {
  let finders: FinderPoints | undefined;
  try {
    // The plane goes in as the luma of a planar video frame, so no RGBA copy is made.
    const text = decodeQR(plane, {
      format: 'I420',
      pointsOnDetect: (points) => (finders = points),
    });
    return { text, darkOnLight: finders ? isDarkOnLight(plane, finders) : true };
  } catch {
    // The decoder reports every kind of "no symbol here" by throwing.
    return null;
  }
}
