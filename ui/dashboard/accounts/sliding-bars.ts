// Every sliding bar on the page, stepped by one timer at the times its edge
// crosses a pixel. A running animation would have the web view bring its
// style up to date at every display frame, sixty a second, even between
// steps; a plain style write at each step costs one frame, and bars of one
// width, which follow the same clock, step in the same one.
import { barScale, slidingBarAt } from './countdown-bar';

interface SlidingBar {
  readonly element: HTMLElement;
  readonly widthPx: number;
  /** The bar's time since its window began: the label's, so both move at the same tick. */
  readonly time: () => number;
  length?: number;
}

// No sooner than the next display frame: steps closer than that would not be seen.
const frameMs = 16;
const bars = new Set<SlidingBar>();
let timer: ReturnType<typeof setTimeout> | undefined;
let timerDue = 0;

/** Puts the bar where it stands now; returns how long it holds there. */
function place(bar: SlidingBar): number {
  const { length, holdMs } = slidingBarAt(bar.widthPx, bar.time());
  if (length !== bar.length) {
    bar.element.style.transform = barScale(length);
    bar.length = length;
  }
  return holdMs;
}

function schedule(holdMs: number) {
  // A millisecond past the step, so that the timer wakes on its far side.
  const wait = Math.max(frameMs, holdMs + 1);
  const due = performance.now() + wait;
  if (timer !== undefined && timerDue <= due) return;
  clearTimeout(timer);
  timerDue = due;
  timer = setTimeout(stepAll, wait);
}

function stepAll() {
  timer = undefined;
  let holdMs = Infinity;
  for (const bar of bars) holdMs = Math.min(holdMs, place(bar));
  if (bars.size > 0) schedule(holdMs);
}

/**
 * Slides `element`, a bar `widthPx` device pixels wide at full length, along
 * `time`, until the returned function is called. The bar takes its place at once.
 */
export function slideBar(element: HTMLElement, widthPx: number, time: () => number): () => void {
  const bar: SlidingBar = { element, widthPx, time };
  bars.add(bar);
  schedule(place(bar));
  return () => {
    bars.delete(bar);
    if (bars.size === 0) {
      clearTimeout(timer);
      timer = undefined;
    }
  };
}
