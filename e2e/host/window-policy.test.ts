// The window keeps to the application's own pages. Each road out of it is
// tried on the real host: script navigation, new windows, downloads, file: and
// other hosts of the app scheme. The outside targets are a web server on a
// loopback port of this test's own, so a road that got through would really
// load its page there, and the host's downloads folder is a temporary one.
import { execFile } from 'node:child_process';
import { mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { join, relative } from 'node:path';
import { promisify } from 'node:util';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { launchDrivenHost, temporaryFolder, type DrivenHost } from './desktop-session';
import { installFakeBrowser, type FakeBrowser } from './fake-browser';

const run = promisify(execFile);

/** How long a road gets to lead the window away before the window is checked. */
const graceMs = 750;

/**
 * Every file below `root`, as paths relative to it, leaving out the folders
 * `skipped` (which the web view writes to while the test reads).
 */
function filesBelow(root: string, skipped: string[], folder = root): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (skipped.includes(path)) return [];
    return entry.isDirectory() ? filesBelow(root, skipped, path) : [relative(root, path)];
  });
}

describe('the window keeps to its own pages', () => {
  const home = temporaryFolder('mossgate-window-policy-');
  const downloads = join(home.path, 'Downloads');
  const requests: string[] = [];
  let server: Server;
  let outside = '';
  let browser: FakeBrowser;
  let host: DrivenHost;
  let driver: WebDriver;
  /** Files of the home folder outside the web view's own profile and caches. */
  let homeFiles: () => string[];
  let filesAtStart: string[];

  beforeAll(async () => {
    server = createServer((request, response) => {
      requests.push(request.url ?? '');
      if (request.url?.startsWith('/codes.txt')) {
        response.setHeader('Content-Type', 'text/plain');
        response.setHeader('Content-Disposition', 'attachment; filename="codes.txt"');
        response.end('123 456\n');
        return;
      }
      response.setHeader('Content-Type', 'text/html');
      response.end('<!doctype html><title>Outside</title><p>outside</p>');
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    const address = server.address();
    outside = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;

    browser = installFakeBrowser(home.path);
    mkdirSync(downloads);
    // Where WebKit would save a download: the desktop's downloads folder.
    writeFileSync(
      join(browser.env.XDG_CONFIG_HOME, 'user-dirs.dirs'),
      'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n',
    );
    const skipped = [
      join(browser.env.XDG_DATA_HOME, 'com.quillmarsh.mossgate'),
      join(home.path, '.cache'),
    ];
    homeFiles = () => filesBelow(home.path, skipped);
    host = await launchDrivenHost({ ...browser.env, HOME: home.path });
    driver = host.driver;
    await driver.wait(async () => (await driver.getTitle()) === 'Sign in — Mossgate', 10_000);
    filesAtStart = homeFiles();
  });

  afterAll(async () => {
    await host?.stop();
    await new Promise((resolve) => server?.close(resolve));
    home.remove();
  });

  /** Marks the current document, so that a check can tell it is still the same one. */
  beforeEach(async () => {
    await driver.executeScript('window.stillHere = true');
  });

  /** Sends text through the bridge's clipboard command and reads the clipboard back. */
  async function bridgeCopies(text: string): Promise<string> {
    await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.hostBridge.invoke('writeClipboardText', { text: arguments[0] }).then(done, done);`,
      text,
    );
    const { stdout } = await run('xclip', ['-o', '-selection', 'clipboard'], {
      env: { ...process.env, DISPLAY: host.display.display },
    });
    return stdout;
  }

  /** After a road was tried: the same app document, nothing fetched, opened or saved. */
  async function expectStillHome(road: string): Promise<void> {
    await new Promise((resolve) => setTimeout(resolve, graceMs));
    expect(await driver.getCurrentUrl()).toMatch(/^mossgate:\/\/localhost\//);
    expect(await driver.executeScript('return [location.origin, window.stillHere]')).toEqual([
      'mossgate://localhost',
      true,
    ]);
    expect(await driver.getAllWindowHandles()).toHaveLength(1);
    expect(requests).toEqual([]);
    expect(browser.opened()).toEqual([]);
    expect(readdirSync(downloads)).toEqual([]);
    expect(homeFiles()).toEqual(filesAtStart);
    expect(await bridgeCopies(`still here after ${road}`)).toBe(`still here after ${road}`);
  }

  /** Runs `source` in the page, where `outside` names the test's web server. */
  const inPage = (source: string) => driver.executeScript(source.replaceAll('OUTSIDE', outside));

  /** Adds an element built by `source` (which returns it) to the page and clicks it, as a user would. */
  async function click(source: string): Promise<void> {
    await inPage(`const element = (() => { ${source} })();
                  element.id = 'road';
                  element.textContent = 'road';
                  document.body.append(element);`);
    await driver.findElement(By.id('road')).click();
    await driver.executeScript('document.getElementById("road")?.remove()');
  }

  it.each([
    ['a script navigation to a web page', `location.href = 'OUTSIDE/page'`],
    ['a script navigation to a download', `location.href = 'OUTSIDE/codes.txt'`],
    ['a file: URL', `location.href = 'file:///etc/hostname'`],
    ['another host of the app scheme', `location.href = 'mossgate://other/index.html'`],
    ['the app host in capitals', `location.href = 'mossgate://LOCALHOST/index.html'`],
    ['a user name before the app host', `location.href = 'mossgate://x@localhost/index.html'`],
    ['the app host with a port', `location.href = 'mossgate://localhost:8080/index.html'`],
    ['a blank page', `location.href = 'about:blank'`],
    ['a data: URL', `location.href = 'data:text/html,<p>made up</p>'`],
    [
      'a blob of the page',
      `location.href = URL.createObjectURL(new Blob(['<p>made up</p>'], { type: 'text/html' }))`,
    ],
    ['a replaced location', `location.replace('OUTSIDE/replaced')`],
    [
      'a file of the app that the view cannot show',
      `const sheet = document.querySelector('link[rel="stylesheet"]').href;
       return fetch(sheet).then((response) => response.text()).then((css) => {
         location.href = new URL(css.match(/url\\("?([^")]+\\.woff2)/)[1], sheet).href;
       });`,
    ],
  ])('stays on its page after %s', async (road, source) => {
    await inPage(source);
    await expectStillHome(road);
  });

  it.each([
    [
      'window.open of a web page from a click',
      `const button = document.createElement('button');
       button.onclick = () => window.open('OUTSIDE/popup');
       return button;`,
    ],
    [
      'window.open of the app itself from a click',
      `const button = document.createElement('button');
       button.onclick = () => window.open('mossgate://localhost/index.html#/login');
       return button;`,
    ],
    [
      'a link to the app into a new window',
      `const link = document.createElement('a');
       link.href = 'mossgate://localhost/index.html#/register';
       link.target = '_blank';
       return link;`,
    ],
    [
      'a download link to a web page',
      `const link = document.createElement('a');
       link.href = 'OUTSIDE/codes.txt';
       link.download = 'codes.txt';
       return link;`,
    ],
    [
      'a download link to a page of the app',
      `const link = document.createElement('a');
       link.href = 'mossgate://localhost/index.html';
       link.download = 'start.html';
       return link;`,
    ],
    [
      'a download link to a blob of the page',
      `const link = document.createElement('a');
       link.href = URL.createObjectURL(new Blob(['123 456'], { type: 'text/plain' }));
       link.download = 'codes.txt';
       return link;`,
    ],
  ])('opens, saves and leaves nothing after %s', async (road, source) => {
    await click(source);
    await expectStillHome(road);
  });

  it('follows routes and its own pages, whatever case the scheme is written in', async () => {
    await inPage(`location.hash = '#/register'`);
    await driver.wait(async () => (await driver.getTitle()) !== 'Sign in — Mossgate', 5_000);
    expect(await driver.getCurrentUrl()).toBe('mossgate://localhost/index.html#/register');
    // The URL parser lowercases schemes, so this is the app's own page, loaded afresh.
    await inPage(`location.href = 'MOSSGATE://localhost/?reloaded#/login'`);
    // A script that meets the old page's unload is cut off (NoSuchFrameError): not there yet.
    const reloaded = () =>
      driver.executeScript('return window.stillHere === undefined').catch((error: Error) => {
        if (error.name === 'NoSuchFrameError') return false;
        throw error;
      });
    await driver.wait(
      async () => (await reloaded()) === true && (await driver.getTitle()) === 'Sign in — Mossgate',
      10_000,
    );
    expect(await driver.getCurrentUrl()).toMatch(/^mossgate:\/\/localhost\/\?reloaded#/);
    expect(await bridgeCopies('after a reload')).toBe('after a reload');
  });

  it("refuses WebDriver's own navigation away too, which then never completes", async () => {
    // WebDriver's Navigate To loads through the same policy: a refused load never
    // starts, so the command waits out its page-load timeout. No test here
    // navigates the window with driver.get to anything but the app's own pages.
    await driver.manage().setTimeouts({ pageLoad: 2_000 });
    try {
      await expect(driver.get(`${outside}/driven`)).rejects.toMatchObject({
        name: 'TimeoutError',
      });
    } finally {
      await driver.manage().setTimeouts({ pageLoad: 300_000 });
    }
    await expectStillHome('a WebDriver navigation');
    await driver.get('mossgate://localhost/index.html#/register');
    expect(await driver.getCurrentUrl()).toBe('mossgate://localhost/index.html#/register');
  });
});
