/**
 * The size a picture is decoded at: scaled down so that `side` of it is at most
 * `limit` pixels, never up, each side rounded half up and at least one pixel.
 */
export function scanSize(
  width: number,
  height: number,
  limit: number,
  side: number = width,
): { width: number; height: number } {
  const scale = Math.min(1, limit / side);
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}
