// The committed icon set: the Windows icon group and the window icon that the
// host compiles in must stay in step with the PNGs they are made from.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';

const icons = join(import.meta.dirname, '../icons');
const pngSignature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

/** Pixels of an 8-bit RGBA PNG whose rows all use filter 0, as the generator writes them. */
function rgbaOf(png: Buffer): Buffer {
  const width = png.readUInt32BE(16);
  const idat = png.indexOf('IDAT');
  const rows = inflateSync(png.subarray(idat + 4, idat + 4 + png.readUInt32BE(idat - 4)));
  const stride = width * 4 + 1;
  return Buffer.concat(
    Array.from({ length: rows.length / stride }, (_, y) =>
      rows.subarray(y * stride + 1, (y + 1) * stride),
    ),
  );
}

describe('icons', () => {
  it('holds six 32-bit PNG images of 16 to 256 pixels in the icon group', () => {
    const ico = readFileSync(join(icons, 'icon.ico'));
    expect(ico.readUInt16LE(2)).toBe(1);
    const entries = Array.from({ length: ico.readUInt16LE(4) }, (_, i) => {
      const at = 6 + 16 * i;
      const offset = ico.readUInt32LE(at + 12);
      const image = ico.subarray(offset, offset + ico.readUInt32LE(at + 8));
      expect(image.subarray(0, 8)).toEqual(pngSignature);
      expect(image).toEqual(
        readFileSync(join(icons, `${image.readUInt32BE(16)}x${image.readUInt32BE(16)}.png`)),
      );
      return { size: ico.readUInt8(at) || 256, bits: ico.readUInt16LE(at + 6) };
    });
    expect(entries).toEqual([16, 24, 32, 48, 64, 256].map((size) => ({ size, bits: 32 })));
  });

  it('compiles in the 32 x 32 image as raw RGBA', () => {
    const rgba = readFileSync(join(icons, 'window-icon-32.rgba'));
    expect(rgba).toHaveLength(4096);
    expect(rgba).toEqual(rgbaOf(readFileSync(join(icons, '32x32.png'))));
  });
});
