import { codePeriodSeconds } from '../controller/code-clock';
import { windowInUse } from './window-use';

const periodMs = codePeriodSeconds * 1000;
// Each second the bar slides to its new length in this time, then holds.
const slideMs = 900;

/** The bar's length for `secondsLeft`, as a transform of its full width. */
export const barScale = (secondsLeft: number) => `scaleX(${secondsLeft / codePeriodSeconds})`;

/** The seconds left after one more tick: 30, 29, … 1, then 30 again. */
const nextSecondsLeft = (secondsLeft: number) =>
  secondsLeft === 1 ? codePeriodSeconds : secondsLeft - 1;

export interface BarPlace {
  /** The bar's length, in seconds of the window: 30 is full. */
  readonly length: number;
  /** How long it stays there before its next step. */
  readonly holdMs: number;
}

/**
 * Where a sliding bar stands `sinceWindowStart` ms after the tick that showed
 * 30 (any later time is taken within its own window). At that tick the bar
 * fills up from 1/30 in 0.9 s, and at each later tick it slides down by 1/30
 * in 0.9 s, then holds. A slide moves in whole device
 * pixels, one step per pixel of the edge's travel, at the end of each equal
 * share of the 0.9 s: the edge goes where a linear slide rounded down to
 * pixels would put it, and the web view draws ten-odd frames a second for it
 * instead of sixty.
 */
export function slidingBarAt(barWidthPx: number, sinceWindowStart: number): BarPlace {
  const steps = (from: number, to: number) =>
    Math.max(1, Math.round((barWidthPx * Math.abs(to - from)) / codePeriodSeconds));
  const time = ((sinceWindowStart % periodMs) + periodMs) % periodMs;
  const second = Math.floor(time / 1000);
  const intoSecond = time - second * 1000;
  const shown = codePeriodSeconds - second;
  if (intoSecond >= slideMs) {
    const firstStepOfNext = slideMs / steps(shown, nextSecondsLeft(shown));
    return { length: shown, holdMs: 1000 - intoSecond + firstStepOfNext };
  }
  const before = shown === codePeriodSeconds ? 1 : shown + 1;
  const count = steps(before, shown);
  const step = Math.floor((intoSecond * count) / slideMs);
  return {
    length: before + ((shown - before) * step) / count,
    holdMs: ((step + 1) * slideMs) / count - intoSecond,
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

/** The bar's time in its window, `sinceTick` ms after the tick that set `secondsLeft`. */
export const countdownBarTime = (secondsLeft: number, sinceTick: number) =>
  (codePeriodSeconds - secondsLeft) * 1000 + sinceTick;
