/** One start: process start to DOMContentLoaded of the start page, and idle PSS. */
export interface StartupSample {
  startupMs: number;
  pssMiB: number;
}
