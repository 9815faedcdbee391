// Usage: node --experimental-websocket --import tsx bench/startup/index.ts [ROUNDS]
// The desktop host against Chromium in app mode on the same bundle, on one
// virtual display: process start -> the start page's DOMContentLoaded, process
// start -> the sign-in form on screen, and the idle memory (PSS summed over every process of each). Prints medians and ratios.
import { startDriver, startVirtualDisplay, temporaryFolder } from '../../e2e/host/desktop-session';
import { serveBundle } from './bundle-server';
import { measureChromium } from './chromium';
import { measureHost } from './host';
import type { StartupSample } from './sample';
import { median } from '../statistics';

const rounds = Number(process.argv[2] ?? 3);
const idleMs = 3000;

/** Runs one start, and once more if the program under test failed to come up. */
async function twice(measure: () => Promise<StartupSample>): Promise<StartupSample> {
  try {
    return await measure();
  } catch (error) {
    console.error(`retrying a start that failed: ${String(error)}`);
    return measure();
  }
}

const display = await startVirtualDisplay();
const profile = temporaryFolder('mossgate-bench-host-');
const driverServer = await startDriver({
  ...process.env,
  DISPLAY: display.display,
  XDG_DATA_HOME: profile.path,
});
const bundle = await serveBundle();
const host: StartupSample[] = [];
const chromium: StartupSample[] = [];
try {
  for (let round = 0; round < rounds; round++) {
    host.push(await twice(() => measureHost(driverServer, idleMs)));
    chromium.push(await twice(() => measureChromium(bundle.url, display.display, idleMs)));
  }
} finally {
  bundle.server.close();
  await driverServer.stop();
  await display.stop();
  profile.remove();
}

const row = (label: string, unit: string, pick: (sample: StartupSample) => number) => {
  const ours = median(host.map(pick));
  const theirs = median(chromium.map(pick));
  console.log(
    `${label.padEnd(40)} host ${ours.toFixed(0).padStart(5)} ${unit}   chromium ${theirs
      .toFixed(0)
      .padStart(5)} ${unit}   host/chromium ${(ours / theirs).toFixed(2)}`,
  );
};
console.log(`median of ${rounds} rounds each`);
row('start-up (spawn -> DOMContentLoaded)', 'ms ', (sample) => sample.startupMs);
row('start-up (spawn -> sign-in form shown)', 'ms ', (sample) => sample.formShownMs);
row(`idle memory (PSS, all processes, +${idleMs / 1000} s)`, 'MiB', (sample) => sample.pssMiB);
