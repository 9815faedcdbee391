// One start of the desktop host (mossgate-automation, so that WebKitWebDriver can
// read the page's timing; the program is otherwise the release one).
import type { DriverServer } from '../../e2e/host/desktop-session';
import { openHostSession } from '../../e2e/host/desktop-session';
import { childrenOf, startedAt, treePss } from '../../scripts/lib/processes';
import { formShownScript, type StartupSample } from './sample';

export async function measureHost(
  driverServer: DriverServer,
  idleMs: number,
): Promise<StartupSample> {
  const driver = await openHostSession(driverServer.url);
  try {
    const [pid] = childrenOf(driverServer.pid);
    if (pid === undefined) throw new Error('the host process was not found');
    let loaded = 0;
    while (!loaded) {
      loaded = Number(
        await driver.executeScript('return performance.timing.domContentLoadedEventStart'),
      );
    }
    let formShown = 0;
    while (!formShown) formShown = Number(await driver.executeScript(`return ${formShownScript}`));
    const spawned = startedAt(pid);
    await new Promise((resolve) => setTimeout(resolve, idleMs));
    return { startupMs: loaded - spawned, formShownMs: formShown - spawned, pssMiB: treePss(pid) };
  } finally {
    await driver.quit().catch(() => undefined);
  }
}
