import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { decode as decodeJpeg } from 'jpeg-js';
import QRCode from 'qrcode';
import { describe, expect, it } from 'vitest';
import { decodeQr } from './qr-decoder';

interface Picture {
  pixels: Uint8ClampedArray;
  width: number;
  height: number;
}

interface Drawing {
  moduleSize?: number;
  quietZone?: number;
  dark?: number;
  light?: number;
  lightAlpha?: number;
}

/** The symbol of a text drawn module by module, grey levels for dark and light. */
function drawSymbol(
  text: string,
  { moduleSize = 4, quietZone = 4, dark = 0, light = 255, lightAlpha = 255 }: Drawing = {},
): Picture {
  const { modules } = QRCode.create(text, { errorCorrectionLevel: 'M' });
  const side = (modules.size + 2 * quietZone) * moduleSize;
  const pixels = new Uint8ClampedArray(side * side * 4);
  for (let y = 0; y < side; y++) {
    for (let x = 0; x < side; x++) {
      const row = Math.floor(y / moduleSize) - quietZone;
      const column = Math.floor(x / moduleSize) - quietZone;
      const inside = row >= 0 && column >= 0 && row < modules.size && column < modules.size;
      const isDark = inside && modules.get(row, column);
      const level = isDark ? dark : light;
      pixels.set([level, level, level, isDark ? 255 : lightAlpha], (y * side + x) * 4);
    }
  }
  return { pixels, width: side, height: side };
}

function photoFixture(name: string): Picture {
  const image = decodeJpeg(readFileSync(join(import.meta.dirname, 'test-fixtures', name)), {
    useTArray: true,
    formatAsRGBA: true,
  });
  return { pixels: new Uint8ClampedArray(image.data), width: image.width, height: image.height };
}

/** A page of grey boxes and lines, as a screenshot without a symbol would be. */
function pageWithoutSymbol(): Picture {
  const width = 320;
  const height = 240;
  const pixels = new Uint8ClampedArray(width * height * 4).fill(255);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const inBox = (x % 80 < 60 && y % 40 < 12) || (x > 200 && y > 150 && (x + y) % 7 < 3);
      if (inBox) pixels.set([60, 60, 60], (y * width + x) * 4);
    }
  }
  return { pixels, width, height };
}

const setup = 'otpauth://totp/Example:alice@example.com?secret=JBSWY3DPEHPK3PXP&issuer=Example';
const utf8Setup =
  'otpauth://totp/Zürich Versicherung:jürgen@example.ch?secret=JBSWY3DPEHPK3PXP&issuer=東京';

describe('decodeQr finds', () => {
  it.each([
    ['a clean symbol, dark on light', drawSymbol(setup), false, setup],
    ['a UTF-8 label in byte mode', drawSymbol(utf8Setup), false, utf8Setup],
    [
      'white on black, when both polarities count',
      drawSymbol(setup, { dark: 255, light: 0 }),
      true,
      setup,
    ],
    [
      'black on a transparent ground, as a canvas gives it',
      drawSymbol(setup, { light: 0, lightAlpha: 0 }),
      false,
      setup,
    ],
    ['a symbol cropped without its quiet zone', drawSymbol(setup, { quietZone: 0 }), false, setup],
    [
      'grey on grey, when little contrast is left',
      drawSymbol(setup, { dark: 120, light: 170 }),
      false,
      setup,
    ],
    [
      'a phone photo of a printed setup page',
      photoFixture('photo-of-printed-setup.jpg'),
      true,
      setup,
    ],
  ])('%s', (_, picture, tryBothPolarities, text) => {
    expect(decodeQr(picture.pixels, picture.width, picture.height, tryBothPolarities)).toBe(text);
  });
});

describe('decodeQr finds nothing', () => {
  it.each([
    ['in a page without a symbol', pageWithoutSymbol(), true],
    [
      'in a blank image',
      { pixels: new Uint8ClampedArray(64 * 48 * 4).fill(255), width: 64, height: 48 },
      true,
    ],
    [
      'white on black, when only dark on light counts',
      drawSymbol(setup, { dark: 255, light: 0 }),
      false,
    ],
  ])('%s', (_, picture, tryBothPolarities) => {
    expect(decodeQr(picture.pixels, picture.width, picture.height, tryBothPolarities)).toBeNull();
  });
});

it('decodeQr makes its first attempt however small the budget', () => {
  const picture = drawSymbol(setup);
  expect(decodeQr(picture.pixels, picture.width, picture.height, true, 0)).toBe(setup);
});

it('decodeQr refuses pixels that do not match the size', () => {
  expect(() => decodeQr(new Uint8ClampedArray(10), 2, 2, true)).toThrow(RangeError);
});
