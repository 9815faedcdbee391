import { codePeriodSeconds } from '../controller/code-clock';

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
 * A whole 30-second window of the bar as one endless animation, so that the
 * compositor moves it and a tick costs the page nothing for it. The run's
 * time 0 is the tick that shows 30: the bar fills up from 1/30 in 0.9 s, and
 * at each later tick slides down by 1/30 in 0.9 s. Without motion it jumps to
 * each new length at the tick, set as a plain style: nothing animates.
 */
const slidingRun: BarRun = {
  keyframes: [
    ...Array.from({ length: codePeriodSeconds }, (_, second) => {
      const shown = codePeriodSeconds - second;
      const before = shown === codePeriodSeconds ? 1 : shown + 1;
      return [
        { offset: second / codePeriodSeconds, transform: barScale(before) },
        { offset: (second * 1000 + slideMs) / periodMs, transform: barScale(shown) },
      ];
    }).flat(),
    { offset: 1, transform: barScale(1) },
  ],
  timing: { duration: periodMs, iterations: Infinity },
};

// Read when a card appears, so a changed system setting reaches the cards drawn after it.
const reducedMotion = window.matchMedia?.('(prefers-reduced-motion: reduce)');

/**
 * The bar's run, or none when the system asks for less motion or the window
 * is not the one in use. The web view draws in software: sliding bars redraw
 * the screen of cards sixty times a second, about a fifth of a core, while
 * jumping at each tick costs a few hundredths; a window left open in the
 * background all day keeps the cheap form.
 */
export const countdownBarRun = (): BarRun | undefined =>
  reducedMotion?.matches || !document.hasFocus() ? undefined : slidingRun;

/** Calls `changed` whenever the window gains or loses focus; returns the unsubscribe. */
export function onWindowFocusChange(changed: () => void): () => void {
  window.addEventListener('focus', changed);
  window.addEventListener('blur', changed);
  return () => {
    window.removeEventListener('focus', changed);
    window.removeEventListener('blur', changed);
  };
}

/** The run's time `sinceTick` ms after the tick that set `secondsLeft`. */
export const countdownBarTime = (secondsLeft: number, sinceTick: number) =>
  (codePeriodSeconds - secondsLeft) * 1000 + sinceTick;
