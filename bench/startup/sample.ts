import { formShownMark } from '../../ui/frame/form-shown-mark';

/** One start: process start to the start page's milestones, and idle PSS. */
export interface StartupSample {
  /** Spawn -> DOMContentLoaded. */
  startupMs: number;
  /** Spawn -> the sign-in form on screen (the page's mark after the frame that shows it). */
  formShownMs: number;
  pssMiB: number;
}

/** Page script: the wall-clock time (ms) of the first form-shown mark, or 0 before it. */
export const formShownScript = `(() => {
  const [mark] = performance.getEntriesByName(${JSON.stringify(formShownMark)});
  return mark ? performance.timeOrigin + mark.startTime : 0;
})()`;
