// Usage: tsx scripts/generate-icons.ts
// Draws the application icon (a rounded square in the brand colour with the
// shield-and-check mark in white outline) and writes the icon set under icons/:
// PNGs of 16 to 256 pixels, the Windows icon group (icon.ico, PNG images), and
// the 32 x 32 RGBA window icon that the host compiles in. The outputs are
// committed; run this again only when the artwork changes.
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { crc32, deflateSync } from 'node:zlib';

type Point = readonly [number, number];

const brand: readonly [number, number, number] = [0xa9, 0x4e, 0x36];
const sizes = [16, 24, 32, 48, 64, 256] as const;
const iconsDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'icons');

function segmentDistance(p: Point, a: Point, b: Point): number {
  const [dx, dy] = [b[0] - a[0], b[1] - a[1]];
  const length2 = dx * dx + dy * dy;
  const along = length2 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2 : 0;
  const t = Math.max(0, Math.min(1, along));
  return Math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
}

function polylineDistance(p: Point, points: readonly Point[], closed: boolean): number {
  const ends = closed ? [...points.slice(1), ...points.slice(0, 1)] : points.slice(1);
  return Math.min(...ends.map((end, i) => segmentDistance(p, points[i] ?? end, end)));
}

function quadratic(a: Point, control: Point, b: Point, steps: number): Point[] {
  return Array.from({ length: steps + 1 }, (_, i) => {
    const t = i / steps;
    const u = 1 - t;
    return [
      u * u * a[0] + 2 * u * t * control[0] + t * t * b[0],
      u * u * a[1] + 2 * u * t * control[1] + t * t * b[1],
    ] as Point;
  });
}

// The mark in unit coordinates: a shield with a flat-shouldered top and a
// pointed base, and a check inside it.
const shield: Point[] = [
  [0.5, 0.19],
  [0.71, 0.26],
  ...quadratic([0.71, 0.26], [0.72, 0.66], [0.5, 0.81], 12),
  ...quadratic([0.5, 0.81], [0.28, 0.66], [0.29, 0.26], 12),
];
const check: Point[] = [
  [0.39, 0.5],
  [0.47, 0.58],
  [0.62, 0.42],
];

function insideRoundedSquare([x, y]: Point, radius: number): boolean {
  const cx = Math.min(Math.max(x, radius), 1 - radius);
  const cy = Math.min(Math.max(y, radius), 1 - radius);
  return x >= 0 && x <= 1 && y >= 0 && y <= 1 && Math.hypot(x - cx, y - cy) <= radius;
}

/** Straight (not premultiplied) RGBA pixels, 4 x 4 samples per pixel. */
function draw(size: number): Buffer {
  const pixels = Buffer.alloc(size * size * 4);
  const stroke = Math.max(0.055, 1.4 / size) / 2;
  const grid = 4;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      let covered = 0;
      let white = 0;
      for (let sy = 0; sy < grid; sy++) {
        for (let sx = 0; sx < grid; sx++) {
          const p: Point = [(x + (sx + 0.5) / grid) / size, (y + (sy + 0.5) / grid) / size];
          if (!insideRoundedSquare(p, 0.22)) continue;
          covered++;
          if (
            polylineDistance(p, shield, true) <= stroke ||
            polylineDistance(p, check, false) <= stroke
          ) {
            white++;
          }
        }
      }
      const at = (y * size + x) * 4;
      const mix = covered ? white / covered : 0;
      brand.forEach((channel, c) => {
        pixels[at + c] = Math.round(channel + (255 - channel) * mix);
      });
      pixels[at + 3] = Math.round((255 * covered) / (grid * grid));
    }
  }
  return pixels;
}

function chunk(type: string, data: Buffer): Buffer {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

function png(size: number, rgba: Buffer): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA, deflate, no filter method, no interlace
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++)
    rgba.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** An icon group whose images are stored as PNG (32 bits each). */
function ico(images: readonly { size: number; png: Buffer }[]): Buffer {
  const header = Buffer.alloc(6 + 16 * images.length);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(images.length, 4);
  let offset = header.length;
  images.forEach(({ size, png: data }, i) => {
    const entry = 6 + 16 * i;
    header.writeUInt8(size % 256, entry);
    header.writeUInt8(size % 256, entry + 1);
    header.writeUInt16LE(1, entry + 4);
    header.writeUInt16LE(32, entry + 6);
    header.writeUInt32LE(data.length, entry + 8);
    header.writeUInt32LE(offset, entry + 12);
    offset += data.length;
  });
  return Buffer.concat([header, ...images.map((image) => image.png)]);
}

const images = sizes.map((size) => {
  const rgba = draw(size);
  if (size === 32) writeFileSync(join(iconsDir, 'window-icon-32.rgba'), rgba);
  const data = png(size, rgba);
  writeFileSync(join(iconsDir, `${size}x${size}.png`), data);
  return { size, png: data };
});
writeFileSync(join(iconsDir, 'icon.ico'), ico(images));
