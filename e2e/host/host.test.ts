// The built host under Xvfb, driven through WebKitWebDriver: window, start
// page, content security policy, bridge, both commands and the refusals.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { join } from 'node:path';
import { promisify } from 'node:util';
import type { WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { siteLinks } from '../../ui/service/index';
import {
  childrenOf,
  clipboardKeeperBinary,
  isRunning,
  launchDrivenHost,
  openHostSession,
  releaseBinary,
  startDriver,
  startVirtualDisplay,
  temporaryFolder,
  type DrivenHost,
  type DriverServer,
  type VirtualDisplay,
} from './desktop-session';
import { installFakeBrowser, type FakeBrowser } from './fake-browser';

const run = promisify(execFile);
const policyFile = join(import.meta.dirname, '../../build/generated/content-security-policy.txt');
const privacy = siteLinks[0]?.href ?? '';
const site = new URL(privacy);

interface Outcome {
  ok: boolean;
  value: unknown;
  type: string;
}

describe('the desktop host under Xvfb', () => {
  const home = temporaryFolder('mossgate-host-test-');
  let host: DrivenHost;
  let driver: WebDriver;
  let browser: FakeBrowser;

  beforeAll(async () => {
    browser = installFakeBrowser(home.path);
    host = await launchDrivenHost(browser.env);
    driver = host.driver;
  });

  afterAll(async () => {
    await host?.stop();
    home.remove();
  });

  /** Calls hostBridge.invoke in the page and reports how its promise settled. */
  function invoke(command: string, args?: unknown): Promise<Outcome> {
    return driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.hostBridge.invoke(arguments[0], arguments[1] ?? undefined).then(
         (value) => done({ ok: true, value: value ?? null, type: typeof value }),
         (error) => done({ ok: false, value: String(error), type: typeof error }));`,
      command,
      args,
    );
  }

  it('opens the window "main" on the embedded bundle, and the UI reaches sign-in', async () => {
    // Nobody is signed in at a fresh start, so the frame moves on from the start page to "/login".
    await driver.wait(async () => (await driver.getTitle()) === 'Sign in — Mossgate', 10_000);
    expect(await driver.getCurrentUrl()).toBe('mossgate://localhost/index.html#/login');
    expect(await driver.executeScript('return document.getElementById("root") !== null')).toBe(
      true,
    );
    const rect = await driver.manage().window().getRect();
    expect([rect.width, rect.height]).toEqual([1440, 960]);
  });

  it('keeps the window at least 850 x 650', async () => {
    await driver.manage().window().setRect({ width: 400, height: 300 });
    const rect = await driver.manage().window().getRect();
    expect(rect.width).toBeGreaterThanOrEqual(850);
    expect(rect.height).toBeGreaterThanOrEqual(650);
    await driver.manage().window().setRect({ width: 1440, height: 960 });
  });

  it('defines isHosted and hostBridge so that the page cannot change them', async () => {
    const state = await driver.executeScript(`
      const before = window.hostBridge;
      const attempts = [
        () => { window.isHosted = false; },
        () => { window.hostBridge = null; },
        () => { delete window.hostBridge; },
        () => { Object.defineProperty(window, 'isHosted', { value: false }); },
        () => { window.hostBridge.invoke = () => Promise.resolve('stolen'); },
      ];
      const threw = attempts.map((attempt) => { try { attempt(); return false; } catch { return true; } });
      return {
        isHosted: window.isHosted,
        sameBridge: window.hostBridge === before,
        frozen: Object.isFrozen(window.hostBridge),
        invoke: typeof window.hostBridge.invoke,
        threw,
      };`);
    expect(state).toEqual({
      isHosted: true,
      sameBridge: true,
      frozen: true,
      invoke: 'function',
      threw: [false, false, false, true, false],
    });
  });

  it('serves the policy header with HTML documents only', async () => {
    const headers = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const policyOf = (path) => fetch(path).then((r) => r.headers.get('content-security-policy'));
      const module = document.querySelector('script[type="module"]').getAttribute('src');
      Promise.all([policyOf('/'), policyOf('/dashboard'), policyOf(module)]).then(done, (e) => done(String(e)));`);
    const [start, route, script] = headers as [string, string, string | null];
    // The start page has no inline script, so it gets the build's policy unchanged.
    expect(start).toBe(readFileSync(policyFile, 'utf8'));
    expect(route).toBe(start);
    expect(script).toBeNull();
  });

  it('blocks an inline script and a connection to an origin outside connect-src', async () => {
    const requests: string[] = [];
    const server: Server = createServer((request, response) => {
      requests.push(request.url ?? '');
      response.setHeader('Access-Control-Allow-Origin', '*');
      response.end('reached');
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    const address = server.address();
    const port = typeof address === 'object' && address ? address.port : 0;
    try {
      const result = await driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         const violations = [];
         document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
         const script = document.createElement('script');
         script.textContent = 'window.inlineRan = true;';
         document.head.append(script);
         fetch(arguments[0]).then(() => 'fetched', () => 'failed').then((fetchResult) =>
           setTimeout(() => done({ inlineRan: window.inlineRan === true, fetchResult, violations }), 100));`,
        `http://127.0.0.1:${port}/outside`,
      );
      expect(result).toMatchObject({ inlineRan: false, fetchResult: 'failed' });
      expect((result as { violations: string[] }).violations).toEqual(
        expect.arrayContaining(['script-src-elem', 'connect-src']),
      );
      expect(requests).toEqual([]);
    } finally {
      server.close();
    }
  });

  it('writes Unicode text to the clipboard, marked for history tools to pass over', async () => {
    const text = 'Mossgate ✓ 123 456 — ключ';
    expect(await invoke('writeClipboardText', { text })).toEqual({
      ok: true,
      value: null,
      type: 'undefined',
    });
    const clipboard = async (target?: string) =>
      (
        await run('xclip', ['-o', '-selection', 'clipboard', ...(target ? ['-t', target] : [])], {
          env: { ...process.env, DISPLAY: host.display.display },
        })
      ).stdout;
    expect(await clipboard()).toBe(text);
    expect((await clipboard('TARGETS')).split('\n')).toEqual(
      expect.arrayContaining([
        'UTF8_STRING',
        'text/plain;charset=utf-8',
        'text/plain',
        'x-kde-passwordManagerHint',
      ]),
    );
    expect(await clipboard('x-kde-passwordManagerHint')).toBe('secret');
    expect(await clipboard('text/plain;charset=utf-8')).toBe(text);
  });

  it('opens a site link with the default browser, started as the desktop would start it', async () => {
    expect(await invoke('openUrlInBrowser', { url: privacy })).toMatchObject({ ok: true });
    await expect.poll(() => browser.opened(), { timeout: 10_000 }).toContain(privacy);
    // The host turns GL off for itself; the browser keeps the desktop's settings.
    const environment = browser.environment();
    expect(environment).toHaveProperty('DISPLAY');
    expect(environment).not.toHaveProperty('GDK_GL');
    expect(environment).not.toHaveProperty('WEBKIT_DISABLE_DMABUF_RENDERER');
  });

  it('hands a click on an external link to the default browser', async () => {
    const terms = siteLinks[1]?.href ?? '';
    await driver.executeScript(
      `const link = document.createElement('a');
       link.href = arguments[0];
       link.target = '_blank';
       link.textContent = 'Terms';
       link.id = 'external-link';
       document.body.append(link);`,
      terms,
    );
    await driver.findElement({ id: 'external-link' }).click();
    await expect.poll(() => browser.opened(), { timeout: 10_000 }).toContain(terms);
  });

  it.each([
    ['the http scheme', `http://${site.host}/privacy`],
    ['a user name', `https://user@${site.host}/privacy`],
    ['a user name and password', `https://user:secret@${site.host}/privacy`],
    ['an explicit port', `https://${site.host}:8443/privacy`],
    ['another host', 'https://example.com/privacy'],
  ])('refuses a URL with %s, naming the URL', async (_, url) => {
    const before = browser.opened().length;
    expect(await invoke('openUrlInBrowser', { url })).toEqual({
      ok: false,
      value: `The URL ${url} is not allowed to be opened.`,
      type: 'string',
    });
    expect(browser.opened()).toHaveLength(before);
  });

  it('refuses a command that is not granted, naming it', async () => {
    expect(await invoke('readClipboardText')).toEqual({
      ok: false,
      value: 'The command readClipboardText is not allowed.',
      type: 'string',
    });
  });

  it('refuses messages that do not carry the launch token', async () => {
    const result = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      window.webkit.messageHandlers.mossgateBridge
        .postMessage({ token: 'guess', id: 1, command: 'writeClipboardText', args: { text: 'x' } })
        .then(() => done('accepted'), (error) => done(error.message));`);
    expect(result).toBe('The command writeClipboardText is not allowed.');
  });
});

describe('clipboard text after the window has closed', () => {
  let display: VirtualDisplay;
  let driverServer: DriverServer;
  let keeper: ChildProcess;
  let keeperOutput = '';

  beforeAll(async () => {
    display = await startVirtualDisplay();
    // The desktop's clipboard manager, which keeps what a closing program leaves.
    keeper = spawn(clipboardKeeperBinary, [], {
      env: { ...process.env, DISPLAY: display.display },
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    keeper.stdout?.on('data', (chunk: Buffer) => (keeperOutput += chunk.toString()));
    await new Promise((resolve) => keeper.stdout?.once('data', resolve));
    driverServer = await startDriver({ ...process.env, DISPLAY: display.display });
  });

  afterAll(async () => {
    await driverServer?.stop();
    if (keeper && keeper.exitCode === null) {
      const ended = new Promise((resolve) => keeper.once('exit', resolve));
      keeper.kill('SIGTERM');
      await ended;
    }
    await display?.stop();
  });

  it('leaves with the host: a code or password is never handed to the clipboard manager', async () => {
    const driver = await openHostSession(driverServer.url);
    const [host] = childrenOf(driverServer.pid);
    const text = 'gone after closing: 654 321 ✓';
    await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.hostBridge.invoke('writeClipboardText', { text: arguments[0] }).then(done, done);`,
      text,
    );
    // The page closes the window, so the host ends on its own rather than being
    // stopped by the driver.
    await driver.executeScript('window.close()').catch(() => undefined);
    await expect.poll(() => host !== undefined && !isRunning(host), { timeout: 15_000 }).toBe(true);
    await driver.quit().catch(() => undefined);
    const left = await run('xclip', ['-o', '-selection', 'clipboard'], {
      env: { ...process.env, DISPLAY: display.display },
    }).then(
      ({ stdout }) => stdout,
      () => '',
    );
    expect(left).toBe('');
    expect(keeperOutput).toBe('ready\n');
  });
});

describe('the release program', () => {
  const home = temporaryFolder('mossgate-release-test-');
  let display: VirtualDisplay;
  const launched: ChildProcess[] = [];
  const output = new Map<ChildProcess, string[]>();

  beforeAll(async () => {
    display = await startVirtualDisplay();
  });

  afterAll(async () => {
    for (const host of launched) {
      host.kill('SIGTERM');
      if (host.exitCode === null) await new Promise((resolve) => host.once('exit', resolve));
    }
    await display?.stop();
    home.remove();
  });

  async function x11(tool: string, ...args: string[]): Promise<string> {
    return (await run(tool, ['-display', display.display, ...args])).stdout;
  }

  it('opens its own window "Mossgate" on every launch, as configured, ignoring arguments', async () => {
    const env = { ...process.env, DISPLAY: display.display, XDG_DATA_HOME: home.path };
    // The program reads no argument of its own: not even GTK's --display.
    for (const args of [[], ['--display=:99999', '--help']]) {
      const host = spawn(releaseBinary, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
      const printed: string[] = [];
      host.stdout?.on('data', (chunk: Buffer) => printed.push(chunk.toString()));
      host.stderr?.on('data', (chunk: Buffer) => printed.push(chunk.toString()));
      launched.push(host);
      output.set(host, printed);
    }
    const windows = async () =>
      (await x11('xwininfo', '-root', '-children'))
        .split('\n')
        // GTK's hidden leader window shares the title; its class is capitalised.
        .filter((line) =>
          line.includes('"Mossgate": ("com.quillmarsh.mossgate" "com.quillmarsh.mossgate")'),
        );
    // Once in a while a window has been missing here; the failure then says what each launch did.
    await expect
      .poll(async () => (await windows()).length, { timeout: 15_000 })
      .toBe(2)
      .catch(async (error: Error) => {
        const launches = launched.map(
          (host) => `exit ${host.exitCode}, printed ${JSON.stringify(output.get(host)?.join(''))}`,
        );
        const tree = await x11('xwininfo', '-root', '-children');
        throw new Error(`${error.message}\n${launches.join('\n')}\n${tree}`);
      });
    expect(launched.map((host) => host.exitCode)).toEqual([null, null]);
    const [line] = await windows();
    expect(line).toContain('1440x960');
    const properties = await x11('xprop', '-id', line?.trim().split(' ')[0] ?? '');
    expect(properties).toContain('program specified minimum size: 850 by 650');
    expect(properties).toContain('_NET_WM_ICON(CARDINAL) = \tIcon (32 x 32)');
    expect(properties).toContain('WM_NAME(STRING) = "Mossgate"');
  });
});

describe('start-up failures', () => {
  it('stops with status 101 and the reason when the window cannot be created', async () => {
    const env = { ...process.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const host = spawn(releaseBinary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    host.stderr.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
    const status = await new Promise<number | null>((resolve) => host.on('exit', resolve));
    expect(status).toBe(101);
    expect(stderr).toMatch(/^Could not start Mossgate: \S/);
  });
});
