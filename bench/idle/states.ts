// A program's share of one core in each state of its window: the CPU time of
// the program and every process it started, over the measured seconds.
import { windowControls } from '../../e2e/host/desktop-session';
import { cpuSeconds, processName, processTree } from '../../scripts/lib/processes';

export type StateName = 'focused, in use' | 'focused, untouched' | 'unfocused' | 'minimised';
export const stateNames: readonly StateName[] = [
  'focused, in use',
  'focused, untouched',
  'unfocused',
  'minimised',
];

export interface StateShare {
  readonly total: number;
  /** Each process's share, for the note: where the time goes. */
  readonly parts: string;
}

// The window's own rule: a minute without input and it counts as left alone.
const untouchedAfterMs = 62_000;
const settleMs = 3000;
// WebKit shows its overlay scroll bar when the pointer enters the scrolling
// body, holds it 2 s and fades it out over 3 s, drawing every frame: a cost
// of entering the window, not of using it, so the measurement starts after it.
const enteredSettleMs = 8000;
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Measures the states in order, the window focused again at the end. */
export async function measureStates(
  rootPid: number,
  controls: ReturnType<typeof windowControls>,
  seconds: number,
): Promise<Map<StateName, StateShare>> {
  const shares = new Map<StateName, StateShare>();
  for (const state of stateNames) {
    let pointer: ReturnType<typeof setInterval> | undefined;
    if (state === 'focused, in use') {
      controls.focus();
      controls.movePointer();
      pointer = setInterval(controls.movePointer, 1000);
      await sleep(enteredSettleMs);
    } else if (state === 'focused, untouched') {
      controls.focus();
      await sleep(untouchedAfterMs);
    } else if (state === 'unfocused') {
      controls.focusElsewhere();
      await sleep(settleMs);
    } else {
      controls.minimise();
      await sleep(settleMs);
    }
    shares.set(state, await shareOver(rootPid, seconds));
    clearInterval(pointer);
  }
  controls.focus();
  return shares;
}

async function shareOver(rootPid: number, seconds: number): Promise<StateShare> {
  const members = processTree(rootPid);
  const before = new Map(members.map((pid) => [pid, cpuSeconds(pid)]));
  await sleep(seconds * 1000);
  const each = members.map((pid) => ({
    name: processName(pid),
    share: (cpuSeconds(pid) - (before.get(pid) ?? 0)) / seconds,
  }));
  const parts = each
    .filter(({ share }) => share > 0)
    .map(({ name, share }) => `${name} ${(share * 100).toFixed(2)} %`)
    .join(', ');
  return { total: each.reduce((sum, { share }) => sum + share, 0), parts: parts || 'nothing' };
}
