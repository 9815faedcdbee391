// Usage: bench/idle/run [SECONDS] [ACCOUNTS]
// What the signed-in window costs while nobody touches it: the real host
// (mossgate-automation) under Xvfb with ACCOUNTS accounts (default 50) on the
// dashboard, through a real identity emulator and vault service. For the
// window focused, unfocused and minimised, the CPU time of the host and every
// process it started over SECONDS (default 60), as a share of one core, and
// then their summed PSS.
import { By } from 'selenium-webdriver';
import { windowControls } from '../../e2e/host/desktop-session';
import { openSignedInWindow } from '../../e2e/host/signed-in-window';
import {
  childrenOf,
  cpuSeconds,
  processName,
  processTree,
  treePss,
} from '../../scripts/lib/processes';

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
  const controls = windowControls(host.display.display);

  const pageState = async () =>
    (await driver.executeScript(
      'return `${document.visibilityState}, ${document.hasFocus() ? "focused" : "unfocused"}`',
    )) as string;

  const states = [
    { name: 'focused', enter: controls.focus },
    { name: 'unfocused', enter: controls.focusElsewhere },
    { name: 'minimised', enter: controls.minimise },
  ];
  console.log(`${accounts} accounts, ${seconds} s in each state; CPU as a share of one core`);
  for (const state of states) {
    state.enter();
    // Let the change settle: timers re-plan, the web process learns of it.
    await new Promise((resolve) => setTimeout(resolve, 3000));
    const seen =
      state.name === 'minimised' ? 'hidden (the page cannot be asked)' : await pageState();
    const members = processTree(hostPid);
    const before = new Map(members.map((pid) => [pid, cpuSeconds(pid)]));
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const shares = members.map((pid) => ({
      name: processName(pid),
      share: (cpuSeconds(pid) - (before.get(pid) ?? 0)) / seconds,
    }));
    const total = shares.reduce((sum, { share }) => sum + share, 0);
    const parts = shares
      .filter(({ share }) => share > 0)
      .map(({ name, share }) => `${name} ${(share * 100).toFixed(2)} %`)
      .join(', ');
    console.log(
      `${state.name.padEnd(10)} total ${(total * 100).toFixed(2).padStart(6)} % (${parts || 'nothing'}); page: ${seen}`,
    );
  }
  controls.focus();
  controls.close();
  console.log(`PSS of the host and its processes: ${treePss(hostPid).toFixed(0)} MiB`);
} finally {
  await desktop.stop();
}
