import type { FinderPoint, FinderPoints, Point } from 'qr/decode.js';
import type { LumaPlane } from './luma-plane';

function meanAround(plane: LumaPlane, { x, y }: Point): number {
  let sum = 0;
  let count = 0;
  for (let dy = -1; dy <= 1; dy++) {
    for (let dx = -1; dx <= 1; dx++) {
      const column = Math.round(x) + dx;
      const row = Math.round(y) + dy;
      if (column < 0 || row < 0 || column >= plane.width || row >= plane.height) continue;
      sum += plane.data[row * plane.width + column] ?? 0;
      count++;
    }
  }
  return count ? sum / count : 0;
}

// A finder pattern is 7 × 7 modules: a 3 × 3 core, a ring one module wide at
// two modules from the centre, an outer ring. Its corners lie 3.5 modules out,
// so 2/3.5 of the way to a corner falls on the middle ring at any rotation.
const middleRing = 2 / 3.5;

function coreAndRing(plane: LumaPlane, finder: FinderPoint): [number, number] {
  const ring =
    finder.corners
      .map((corner) =>
        meanAround(plane, {
          x: finder.x + (corner.x - finder.x) * middleRing,
          y: finder.y + (corner.y - finder.y) * middleRing,
        }),
      )
      .reduce((sum, level) => sum + level, 0) / finder.corners.length;
  return [meanAround(plane, finder), ring];
}

/** Whether the symbol found at these finder patterns has dark modules on a light ground. */
export function isDarkOnLight(plane: LumaPlane, finders: FinderPoints): boolean {
  let core = 0;
  let ring = 0;
  for (const finder of [finders.tl, finders.tr, finders.bl]) {
    const [coreLevel, ringLevel] = coreAndRing(plane, finder);
    core += coreLevel;
    ring += ringLevel;
  }
  return core < ring;
}
