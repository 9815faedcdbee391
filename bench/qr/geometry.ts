export interface Point {
  x: number;
  y: number;
}

/** Maps points of one plane to another, as a camera sees a flat screen or sheet. */
export type Projection = (point: Point) => Point;

/**
 * The projective map taking four source corners to four destination corners,
 * from the eight linear equations of the homography solved by elimination.
 */
export function projection(from: readonly Point[], to: readonly Point[]): Projection {
  const rows: number[][] = [];
  from.forEach((source, index) => {
    const target = to[index];
    if (!target) throw new Error('projection needs four pairs of points');
    const { x, y } = source;
    rows.push([x, y, 1, 0, 0, 0, -x * target.x, -y * target.x, target.x]);
    rows.push([0, 0, 0, x, y, 1, -x * target.y, -y * target.y, target.y]);
  });
  const h = solve(rows);
  const at = (index: number) => h[index] ?? 0;
  return ({ x, y }) => {
    const w = at(6) * x + at(7) * y + 1;
    return { x: (at(0) * x + at(1) * y + at(2)) / w, y: (at(3) * x + at(4) * y + at(5)) / w };
  };
}

function solve(rows: number[][]): number[] {
  const size = rows.length;
  const cell = (row: number, column: number) => rows[row]?.[column] ?? 0;
  for (let pivot = 0; pivot < size; pivot++) {
    let best = pivot;
    for (let row = pivot + 1; row < size; row++) {
      if (Math.abs(cell(row, pivot)) > Math.abs(cell(best, pivot))) best = row;
    }
    [rows[pivot], rows[best]] = [rows[best] ?? [], rows[pivot] ?? []];
    for (let row = 0; row < size; row++) {
      if (row === pivot) continue;
      const factor = cell(row, pivot) / cell(pivot, pivot);
      const target = rows[row] ?? [];
      for (let column = pivot; column <= size; column++) {
        target[column] = cell(row, column) - factor * cell(pivot, column);
      }
    }
  }
  return rows.map((row, index) => (row[size] ?? 0) / (row[index] ?? 1));
}

/** The corners of a w × h rectangle at the origin, clockwise from the top left. */
export function corners(width: number, height: number, x = 0, y = 0): Point[] {
  return [
    { x, y },
    { x: x + width, y },
    { x: x + width, y: y + height },
    { x, y: y + height },
  ];
}
