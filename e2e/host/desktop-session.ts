// Starts what a real-host test needs and stops it again: a virtual X display
// (Xvfb), WebKitWebDriver on a free port, and a WebDriver session that runs the
// built mossgate-automation program on that display.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http';
import { freePort } from '../../scripts/lib/free-port';

/**
 * The build folder of the programs under test: build/release, or the folder
 * that MOSSGATE_HOST_BUILD_DIR names (relative to the working directory), so a
 * build of one's own can be tested without building into build/release.
 */
const hostBuildDir = process.env.MOSSGATE_HOST_BUILD_DIR
  ? resolve(process.env.MOSSGATE_HOST_BUILD_DIR)
  : join(import.meta.dirname, '../../build/release');

export const automationBinary = join(hostBuildDir, 'mossgate-automation');
export const releaseBinary = join(hostBuildDir, 'mossgate');
export const clipboardKeeperBinary = join(hostBuildDir, 'clipboard-keeper');
export const mediaProbeBinary = join(hostBuildDir, 'media-probe');
export const notificationDaemonBinary = join(hostBuildDir, 'notification-daemon');

/** Resolves when `child` exits; never rejects. */
function exited(child: ChildProcess): Promise<void> {
  return child.exitCode !== null || child.signalCode !== null
    ? Promise.resolve()
    : new Promise((resolve) => child.once('exit', () => resolve()));
}

async function stop(child: ChildProcess): Promise<void> {
  if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
  await exited(child);
}

function withTimeout<T>(promise: Promise<T>, ms: number, what: string): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} timed out after ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

export interface VirtualDisplay {
  /** The DISPLAY value, such as ":3". */
  readonly display: string;
  stop(): Promise<void>;
}

/** Xvfb on a display number it chooses itself (-displayfd), so none is taken twice. */
export async function startVirtualDisplay(): Promise<VirtualDisplay> {
  const xvfb = spawn(
    'Xvfb',
    ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] },
  );
  const number = await withTimeout(
    new Promise<string>((resolve, reject) => {
      let text = '';
      xvfb.stdio[3]?.on('data', (chunk: Buffer) => {
        text += chunk.toString();
        if (text.includes('\n')) resolve(text.trim());
      });
      xvfb.once('exit', (code) => reject(new Error(`Xvfb exited with status ${code}`)));
    }),
    10_000,
    'starting Xvfb',
  );
  return { display: `:${number}`, stop: () => stop(xvfb) };
}

export interface DriverServer {
  readonly url: string;
  /** The driver's process; the programs it starts are its children. */
  readonly pid: number;
  stop(): Promise<void>;
}

/** WebKitWebDriver on a free port; the programs it starts inherit `env`. */
export async function startDriver(env: NodeJS.ProcessEnv): Promise<DriverServer> {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env,
    stdio: 'ignore',
  });
  const url = `http://127.0.0.1:${port}`;
  await withTimeout(
    (async () => {
      for (;;) {
        if (driver.exitCode !== null) throw new Error('WebKitWebDriver exited');
        const ready = await fetch(`${url}/status`).then(
          (response) => response.ok,
          () => false,
        );
        if (ready) return;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    })(),
    10_000,
    'starting WebKitWebDriver',
  );
  return { url, pid: driver.pid ?? 0, stop: () => stop(driver) };
}

/** A session driving the host; a program that fails to start would hang the request. */
export async function openHostSession(
  driverUrl: string,
  binary = automationBinary,
): Promise<WebDriver> {
  const capabilities = new Capabilities({
    browserName: 'mossgate',
    'webkitgtk:browserOptions': { binary, args: [] },
  });
  // createSession hands back the driver at once; the session itself is pending.
  const driver = WebDriver.createSession(new Executor(new HttpClient(driverUrl)), capabilities);
  await withTimeout(driver.getSession(), 30_000, 'starting the host under WebKitWebDriver');
  return driver;
}

export interface DrivenHost {
  readonly display: VirtualDisplay;
  readonly driverServer: DriverServer;
  readonly driver: WebDriver;
  /** Ends the session, the driver and the display. */
  stop(): Promise<void>;
}

/**
 * A virtual display, WebKitWebDriver and a session on mossgate-automation
 * whose start page has loaded; `env` adds to the programs' environment.
 */
export async function launchDrivenHost(env: NodeJS.ProcessEnv = {}): Promise<DrivenHost> {
  const stops: (() => Promise<void>)[] = [];
  const stop = async () => {
    for (const step of stops.splice(0).reverse()) await step();
  };
  try {
    const display = await startVirtualDisplay();
    stops.push(() => display.stop());
    const driverServer = await startDriver({ ...process.env, ...env, DISPLAY: display.display });
    stops.push(() => driverServer.stop());
    const driver = await openHostSession(driverServer.url);
    stops.push(() => driver.quit().catch(() => undefined));
    await driver.manage().setTimeouts({ script: 10_000 });
    await driver.wait(
      async () => (await driver.executeScript('return document.readyState')) === 'complete',
      10_000,
    );
    return { display, driverServer, driver, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

/**
 * The window's X11 focus and mapping on a display without a window manager:
 * focus moves with XSetInputFocus, to a small window of xmessage's for
 * "another window has it" (the root window would hand the keys on to the
 * window under the pointer), and minimising is the unmap a window manager
 * would do. `close` ends that other window.
 */
export function windowControls(display: string, windowClass = 'com.quillmarsh.mossgate') {
  const env = { ...process.env, DISPLAY: display };
  const run = (tool: string, ...args: string[]) =>
    execFileSync(tool, args, { env }).toString().trim();
  const firstWindow = (...search: string[]) =>
    run('xdotool', 'search', ...search)
      .split('\n')
      .at(0) ?? '';
  const window = firstWindow('--onlyvisible', '--class', windowClass);
  if (!window) throw new Error(`no window of class ${windowClass} was found on ${display}`);
  let other: { program: ChildProcess; window: string } | undefined;
  let moves = 0;
  return {
    focus: () => run('xdotool', 'windowmap', '--sync', window, 'windowfocus', '--sync', window),
    focusElsewhere: () => {
      if (!other) {
        const program = spawn('xmessage', ['-geometry', '+0+0', 'another window'], {
          env,
          stdio: 'ignore',
        });
        other = { program, window: firstWindow('--sync', '--class', 'Xmessage') };
      }
      run('xdotool', 'windowfocus', '--sync', other.window);
    },
    minimise: () => run('xdotool', 'windowunmap', '--sync', window),
    /** Moves the pointer inside the window, to a new place at each call so it is a real move. */
    movePointer: () => {
      moves += 1;
      run('xdotool', 'mousemove', '--window', window, String(200 + (moves % 2) * 40), '300');
    },
    close: () => other?.program.kill(),
  };
}

/** A temporary folder, removed by the returned function. */
export function temporaryFolder(prefix: string): { path: string; remove(): void } {
  const path = mkdtempSync(join(tmpdir(), prefix));
  // Retries because helper processes may still be closing files inside it.
  return {
    path,
    remove: () => rmSync(path, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }),
  };
}

export { childrenOf } from '../../scripts/lib/processes';

/** Whether `pid` is a live process (not ended, not a zombie). */
export function isRunning(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}
