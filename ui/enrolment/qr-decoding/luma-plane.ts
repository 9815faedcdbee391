/** One byte of brightness a pixel, row by row from the top-left corner. */
export interface LumaPlane {
  data: Uint8Array;
  width: number;
  height: number;
}

/**
 * Brightness of RGBA pixels, weighted (r + 2g + b) / 4 as the decoder itself
 * weighs them, over a white ground: a symbol saved on a transparent ground
 * reaches us as dark modules among transparent black pixels.
 */
export function lumaOf(rgba: Uint8ClampedArray, width: number, height: number): LumaPlane {
  const data = new Uint8Array(width * height);
  for (let pixel = 0, byte = 0; pixel < data.length; pixel++, byte += 4) {
    const level = ((rgba[byte] ?? 0) + 2 * (rgba[byte + 1] ?? 0) + (rgba[byte + 2] ?? 0)) >> 2;
    const alpha = rgba[byte + 3] ?? 255;
    data[pixel] = 255 - Math.round(((255 - level) * alpha) / 255);
  }
  return { data, width, height };
}

function mapped(plane: LumaPlane, table: Uint8Array): LumaPlane {
  const data = new Uint8Array(plane.data.length);
  for (let index = 0; index < data.length; index++)
    data[index] = table[plane.data[index] ?? 0] ?? 0;
  return { ...plane, data };
}

/** Light for dark: a light-on-dark symbol becomes an ordinary one. */
export function inverted(plane: LumaPlane): LumaPlane {
  return mapped(
    plane,
    Uint8Array.from({ length: 256 }, (_, level) => 255 - level),
  );
}

function percentile(plane: LumaPlane, fraction: number): number {
  const counts = new Uint32Array(256);
  for (const level of plane.data) counts[level] = (counts[level] ?? 0) + 1;
  const wanted = fraction * plane.data.length;
  let seen = 0;
  for (let level = 0; level < 256; level++) {
    seen += counts[level] ?? 0;
    if (seen >= wanted) return level;
  }
  return 255;
}

/**
 * Spreads the levels between the 1st and 99th percentile over the full range:
 * faded prints and dim photos leave the decoder's thresholds little room.
 */
export function stretched(plane: LumaPlane): LumaPlane {
  const low = percentile(plane, 0.01);
  const high = Math.max(low + 1, percentile(plane, 0.99));
  return mapped(
    plane,
    Uint8Array.from({ length: 256 }, (_, level) =>
      Math.min(255, Math.max(0, Math.round(((level - low) * 255) / (high - low)))),
    ),
  );
}

/** Left and right swapped. A mirrored symbol still reads, and the decoder meets it along other paths. */
export function mirrored(plane: LumaPlane): LumaPlane {
  const { width, height } = plane;
  const data = new Uint8Array(plane.data.length);
  for (let y = 0; y < height; y++) {
    const row = y * width;
    for (let x = 0; x < width; x++) data[row + width - 1 - x] = plane.data[row + x] ?? 0;
  }
  return { data, width, height };
}

/** Rows as columns: the symbol turned a quarter and mirrored, met along yet other paths. */
export function transposed(plane: LumaPlane): LumaPlane {
  const { width, height } = plane;
  const data = new Uint8Array(plane.data.length);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) data[x * height + y] = plane.data[y * width + x] ?? 0;
  }
  return { data, width: height, height: width };
}

/** Half the size, each pixel the mean of a 2 × 2 block: averages away noise and screen moiré. */
export function halved(plane: LumaPlane): LumaPlane {
  const width = plane.width >> 1;
  const height = plane.height >> 1;
  const data = new Uint8Array(width * height);
  const source = plane.data;
  for (let y = 0; y < height; y++) {
    let top = 2 * y * plane.width;
    let bottom = top + plane.width;
    for (let x = 0; x < width; x++, top += 2, bottom += 2) {
      data[y * width + x] =
        ((source[top] ?? 0) +
          (source[top + 1] ?? 0) +
          (source[bottom] ?? 0) +
          (source[bottom + 1] ?? 0) +
          2) >>
        2;
    }
  }
  return { data, width, height };
}

/**
 * A light border around the image: a symbol cropped without its quiet zone
 * gets one back, so its finder patterns stand out from the edge.
 */
export function padded(plane: LumaPlane, margin: number): LumaPlane {
  const width = plane.width + 2 * margin;
  const height = plane.height + 2 * margin;
  const data = new Uint8Array(width * height).fill(percentile(plane, 0.95));
  for (let y = 0; y < plane.height; y++) {
    data.set(
      plane.data.subarray(y * plane.width, (y + 1) * plane.width),
      (y + margin) * width + margin,
    );
  }
  return { data, width, height };
}
