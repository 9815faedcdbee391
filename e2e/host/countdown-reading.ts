// The first card's countdown read in the page a moment after its label
// changes: whether the bar slides (still on its way to the new length) or
// jumps (already on it).
import type { WebDriver } from 'selenium-webdriver';

export interface CountdownReading {
  /** The label's seconds after the tick. */
  readonly seconds: number;
  /** The bar's drawn length, as its horizontal scale. */
  readonly scale: number;
}

/** The first card's countdown `after` ms after its label next changes (300 by default). */
export async function countdownAfterTick(
  driver: WebDriver,
  after = 300,
): Promise<CountdownReading> {
  return (await driver.executeAsyncScript(
    `const [after, done] = arguments;
    const label = document.querySelector('.account-card .seconds-left');
    const bar = document.querySelector('.account-card .progress-bar');
    const observer = new MutationObserver(() => {
      observer.disconnect();
      setTimeout(() => done({
        seconds: Number.parseInt(label.textContent, 10),
        scale: new DOMMatrixReadOnly(getComputedStyle(bar).transform).a,
      }), after);
    });
    observer.observe(label, { characterData: true, childList: true, subtree: true });`,
    after,
  )) as CountdownReading;
}

/**
 * Whether the bar was still sliding when read: a bar that jumps sits on the
 * label's length at once, while a slide takes 0.9 s to get there.
 */
export const sliding = ({ seconds, scale }: CountdownReading) =>
  Math.abs(scale - seconds / 30) > 0.005;
