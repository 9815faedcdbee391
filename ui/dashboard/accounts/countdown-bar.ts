import { codePeriodSeconds } from '../controller/code-clock';
import { windowInUse } from './window-use';

const periodMs = codePeriodSeconds * 1000;
// Each second the bar slides to its new length in this time, then holds.
const slideMs = 900;

/** The bar's length for `secondsLeft`, as a transform of its full width. */
export const barScale = (secondsLeft: number) => `scaleX(${secondsLeft / codePeriodSeconds})`;

/** The seconds left after one more tick: 30, 29, … 1, then 30 again. */
export const nextSecondsLeft = (secondsLeft: number) =>
  secondsLeft === 1 ? codePeriodSeconds : secondsLeft - 1;

export interface BarRun {
  readonly keyframes: Keyframe[];
  readonly timing: KeyframeAnimationOptions;
}

/**
 * A whole 30-second window of the bar as one endless animation, so that a
 * tick costs the page nothing for it. The run's time 0 is the tick that shows
 * 30: the bar fills up from 1/30 in 0.9 s, and at each later tick slides down
 * by 1/30 in 0.9 s. Each slide moves in whole device pixels, one step per
 * pixel of the edge's travel: the edge goes where a linear slide rounded to
 * pixels would put it, and the web view paints ten-odd frames a second for
 * it instead of sixty. Without motion the bar jumps to each new length at the
 * tick, set as a plain style: nothing animates.
 */
export function slidingBarRun(barWidthPx: number): BarRun {
  const steps = (seconds: number) =>
    `steps(${Math.max(1, Math.round((barWidthPx * seconds) / codePeriodSeconds))}, end)`;
  return {
    keyframes: [
      ...Array.from({ length: codePeriodSeconds }, (_, second) => {
        const shown = codePeriodSeconds - second;
        const before = shown === codePeriodSeconds ? 1 : shown + 1;
        return [
          {
            offset: second / codePeriodSeconds,
            transform: barScale(before),
            easing: steps(Math.abs(shown - before)),
          },
          { offset: (second * 1000 + slideMs) / periodMs, transform: barScale(shown) },
        ];
      }).flat(),
      { offset: 1, transform: barScale(1) },
    ],
    timing: { duration: periodMs, iterations: Infinity },
  };
}

// Read when a card appears, so a changed system setting reaches the cards drawn after it.
const reducedMotion = window.matchMedia?.('(prefers-reduced-motion: reduce)');

/**
 * Whether the bars slide: not when the system asks for less motion, nor when
 * nobody is using the window (another has the focus, or no input for a
 * minute). The web view draws in software: sliding bars redraw the cards
 * several times a second, while jumping at each tick costs a few hundredths
 * of a core; a window left open all day keeps the cheap form.
 */
export const barsSlide = (): boolean => !reducedMotion?.matches && windowInUse();

/** The bar's full width in device pixels, the unit its slide steps in; its layout width, before the scale. */
export const barDevicePixels = (bar: HTMLElement) =>
  Math.round(bar.offsetWidth * (window.devicePixelRatio || 1));

/** The run's time `sinceTick` ms after the tick that set `secondsLeft`. */
export const countdownBarTime = (secondsLeft: number, sinceTick: number) =>
  (codePeriodSeconds - secondsLeft) * 1000 + sinceTick;
