import { describe, expect, it } from 'vitest';
import {
  halved,
  inverted,
  lumaOf,
  mirrored,
  padded,
  stretched,
  transposed,
  type LumaPlane,
} from './luma-plane';

// 3 × 2:  10  20  30
//         40  50  60
const plane: LumaPlane = { data: Uint8Array.of(10, 20, 30, 40, 50, 60), width: 3, height: 2 };

const rows = ({ data, width, height }: LumaPlane) =>
  Array.from({ length: height }, (_, row) => [...data.subarray(row * width, (row + 1) * width)]);

describe('views of a brightness plane', () => {
  it.each([
    [
      'inverted',
      inverted(plane),
      [
        [245, 235, 225],
        [215, 205, 195],
      ],
    ],
    [
      'mirrored',
      mirrored(plane),
      [
        [30, 20, 10],
        [60, 50, 40],
      ],
    ],
    [
      'transposed',
      transposed(plane),
      [
        [10, 40],
        [20, 50],
        [30, 60],
      ],
    ],
    ['halved, each pixel the mean of a 2 × 2 block', halved(plane), [[30]]],
    [
      'stretched from its darkest to its lightest level',
      stretched(plane),
      [
        [0, 51, 102],
        [153, 204, 255],
      ],
    ],
    [
      'padded with its light level',
      padded(plane, 1),
      [
        [60, 60, 60, 60, 60],
        [60, 10, 20, 30, 60],
        [60, 40, 50, 60, 60],
        [60, 60, 60, 60, 60],
      ],
    ],
  ])('%s', (_, view, expected) => {
    expect(rows(view)).toEqual(expected);
  });
});

describe('lumaOf', () => {
  it.each([
    ['weighs green twice', [100, 200, 40, 255], 135],
    ['reads a transparent pixel as white', [0, 0, 0, 0], 255],
    ['lays a half-transparent black over white', [0, 0, 0, 128], 127],
  ])('%s', (_, pixel, level) => {
    expect([...lumaOf(Uint8ClampedArray.from(pixel), 1, 1).data]).toEqual([level]);
  });
});
