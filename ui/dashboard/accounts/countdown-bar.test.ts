import { describe, expect, it } from 'vitest';
import { barScale, slidingBarRun } from './countdown-bar';

describe('the sliding bar', () => {
  it.each([
    // A 300-pixel bar: each second's slide is 10 pixels, the fill-up 290.
    [300, 290, 10],
    // Narrow bars still move at least one step a second.
    [15, 15, 1],
    [451, 436, 15],
  ])('on a %i-pixel bar steps once per pixel of travel', (width, fillSteps, slideSteps) => {
    const { keyframes, timing } = slidingBarRun(width);
    const easings = keyframes.map((frame) => frame.easing).filter(Boolean);
    expect(easings).toHaveLength(30);
    expect(easings[0]).toBe(`steps(${fillSteps}, end)`);
    expect(new Set(easings.slice(1))).toEqual(new Set([`steps(${slideSteps}, end)`]));
    expect(timing).toEqual({ duration: 30_000, iterations: Infinity });
  });

  it('keeps the design’s lengths and times: a 0.9-second slide at each tick, then a hold', () => {
    const { keyframes } = slidingBarRun(300);
    expect(keyframes.slice(0, 4)).toEqual([
      { offset: 0, transform: barScale(1), easing: 'steps(290, end)' },
      { offset: 0.03, transform: barScale(30) },
      { offset: 1 / 30, transform: barScale(30), easing: 'steps(10, end)' },
      { offset: 1900 / 30_000, transform: barScale(29) },
    ]);
    expect(keyframes.at(-1)).toEqual({ offset: 1, transform: barScale(1) });
  });
});
