// Usage: bench/idle/run [SECONDS] [ACCOUNTS]
// What the signed-in window costs, beside Chromium in app mode on the same
// bundle, account count and window size, in one run: the real host
// (mossgate-automation) under Xvfb with ACCOUNTS accounts (default 50) on the
// dashboard, through a real identity emulator and vault service. For each
// program and each state of its window (focused with the pointer moving once
// a second, focused with no input for a minute, another window focused,
// minimised), the CPU time of the program and every process it started over
// SECONDS (default 60), as a share of one core; then the ratios and PSS.
import { By } from 'selenium-webdriver';
import { windowControls } from '../../e2e/host/desktop-session';
import { openSignedInWindow } from '../../e2e/host/signed-in-window';
import { childrenOf, treePss } from '../../scripts/lib/processes';
import { openChromiumApp } from './chromium-app';
import { measureStates, stateNames } from './states';

const seconds = Number(process.argv[2] ?? 60);
const accounts = Number(process.argv[3] ?? 50);

const desktop = await openSignedInWindow('mossgate-bench-idle-');
try {
  const { driver, users, user, host } = desktop;
  for (let index = 0; index < accounts; index += 1) {
    await users.addAccount(user, `Service ${index}`, 'JBSWY3DPEHPK3PXP');
  }
  // Coming back to the window reloads the vault.
  await driver.executeScript('window.dispatchEvent(new Event("focus"))');
  await driver.wait(
    async () => (await driver.findElements(By.css('.account-card'))).length === accounts,
    30_000,
  );
  const [hostPid] = childrenOf(host.driverServer.pid);
  if (hostPid === undefined) throw new Error('the host process was not found');
  const display = host.display.display;
  const hostWindow = windowControls(display);

  const browser = await openChromiumApp(display, user, accounts);
  try {
    const browserWindow = windowControls(display, 'chromium');
    console.log(
      `${accounts} accounts, ${seconds} s in each state; CPU as a share of one core; ` +
        'each program measured with the other minimised',
    );
    browserWindow.minimise();
    const hostShares = await measureStates(hostPid, hostWindow, seconds);
    hostWindow.minimise();
    const browserShares = await measureStates(browser.pid, browserWindow, seconds);
    for (const state of stateNames) {
      const ours = hostShares.get(state);
      const theirs = browserShares.get(state);
      if (!ours || !theirs) continue;
      console.log(
        `${state.padEnd(19)} host ${(ours.total * 100).toFixed(2).padStart(6)} %   chromium ` +
          `${(theirs.total * 100).toFixed(2).padStart(6)} %   host/chromium ` +
          `${(ours.total / theirs.total).toFixed(2)}`,
      );
      console.log(`  host: ${ours.parts}\n  chromium: ${theirs.parts}`);
    }
    hostWindow.focus();
    console.log(
      `PSS: host ${treePss(hostPid).toFixed(0)} MiB, chromium ${treePss(browser.pid).toFixed(0)} MiB`,
    );
    hostWindow.close();
    browserWindow.close();
  } finally {
    await browser.stop();
  }
} finally {
  await desktop.stop();
}
