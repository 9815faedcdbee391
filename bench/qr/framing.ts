import { corners, projection, type Point } from './geometry';
import type { Random } from './random';
import type { Page } from './scenes';

export interface Framing {
  /** The symbol's side as a fraction of the photo's height. */
  span: [number, number];
  /** Corner jitter of the perspective, as a fraction of the page's width in the photo. */
  tilt: number;
  /** Rotation of the page in the photo, degrees. */
  angle: number;
}

export interface Framed {
  quad: Point[];
  /** The symbol's corners in the photo. */
  symbol: Point[];
}

const rotate = ({ x, y }: Point, degrees: number): Point => {
  const radians = (degrees * Math.PI) / 180;
  return {
    x: x * Math.cos(radians) - y * Math.sin(radians),
    y: x * Math.sin(radians) + y * Math.cos(radians),
  };
};

/**
 * Places the page in a photo of the given size as a hand-held phone would:
 * the symbol near the middle, whole and inside the frame, the page tilted
 * and turned. Tries placements until the symbol fits.
 */
export function framePage(
  random: Random,
  page: Page,
  photo: { width: number; height: number },
  framing: Framing,
): Framed {
  const symbolCorners = corners(page.symbol.size, page.symbol.size, page.at.x, page.at.y);
  const symbolCentre = { x: page.at.x + page.symbol.size / 2, y: page.at.y + page.symbol.size / 2 };
  const margin = 0.03 * photo.width;
  for (let attempt = 0; attempt < 200; attempt++) {
    const scale = (random.between(...framing.span) * photo.height) / page.symbol.size;
    const target = {
      x: photo.width * random.between(0.38, 0.62),
      y: photo.height * random.between(0.38, 0.62),
    };
    const reach = framing.tilt * page.width * scale;
    const quad = corners(page.width, page.height).map((corner) => {
      const turned = rotate(
        { x: (corner.x - symbolCentre.x) * scale, y: (corner.y - symbolCentre.y) * scale },
        framing.angle,
      );
      return {
        x: target.x + turned.x + random.between(-reach, reach),
        y: target.y + turned.y + random.between(-reach, reach),
      };
    });
    const map = projection(corners(page.width, page.height), quad);
    const symbol = symbolCorners.map(map);
    const inside = symbol.every(
      ({ x, y }) =>
        x > margin && y > margin && x < photo.width - margin && y < photo.height - margin,
    );
    if (inside) return { quad, symbol };
  }
  throw new Error('no framing keeps the symbol inside the photo');
}

/** Mean side length of a quadrilateral. */
export function meanSide(points: readonly Point[]): number {
  let total = 0;
  points.forEach((point, index) => {
    const next = points[(index + 1) % points.length] ?? point;
    total += Math.hypot(next.x - point.x, next.y - point.y);
  });
  return total / points.length;
}
