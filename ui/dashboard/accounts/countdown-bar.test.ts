import { describe, expect, it } from 'vitest';
import { slidingBarAt } from './countdown-bar';

/** The lengths a bar of `width` pixels takes through one window, sampled every millisecond. */
function lengthsBetween(width: number, from: number, to: number) {
  const lengths = new Set<number>();
  for (let time = from; time < to; time += 1) lengths.add(slidingBarAt(width, time).length);
  return [...lengths];
}

describe('the sliding bar', () => {
  it.each([
    // A 300-pixel bar: each second's slide is 10 pixels, the fill-up 290.
    [300, 290, 10],
    // Narrow bars still move at least one step a second.
    [15, 15, 1],
    [451, 436, 15],
  ])('on a %i-pixel bar steps once per pixel of travel', (width, fillSteps, slideSteps) => {
    expect(lengthsBetween(width, 0, 1000)).toHaveLength(fillSteps + 1);
    expect(lengthsBetween(width, 1000, 2000)).toHaveLength(slideSteps + 1);
    // Every step of a whole-pixel travel lands on a whole pixel of the edge.
    if (width === 300) {
      for (const length of lengthsBetween(width, 1000, 2000))
        expect((length * width) / 30).toBeCloseTo(Math.round((length * width) / 30), 9);
    }
  });

  it.each([
    // ms into the window, length in seconds, hold in ms (300-pixel bar)
    [0, 1, 900 / 290],
    [450, 15.5, (146 * 900) / 290 - 450],
    [900, 30, 100 + 90],
    [1000, 30, 90],
    [1090, 29.9, 90],
    [1450, 29.5, 90],
    [1950, 29, 50 + 90],
    [29_950, 1, 50 + 900 / 290],
    // Any later time is taken within its own window.
    [30_000 * 57_000 + 1450, 29.5, 90],
  ])('at %i ms stands at %f seconds of length and holds %f ms', (time, length, holdMs) => {
    const place = slidingBarAt(300, time);
    expect(place.length).toBeCloseTo(length, 9);
    expect(place.holdMs).toBeCloseTo(holdMs, 9);
  });

  it('keeps the design’s times: each slide ends 0.9 s after its tick and holds until the next', () => {
    for (let second = 0; second < 30; second += 1) {
      const shown = 30 - second;
      expect(slidingBarAt(300, second * 1000 + 899).length).not.toBe(shown);
      expect(lengthsBetween(300, second * 1000 + 900, second * 1000 + 1000)).toEqual([shown]);
    }
  });
});
