// saveTextFile on the built host under Xvfb: the real GtkFileChooserNative,
// answered with the keyboard through xdotool as a person would answer it.
// GTK_USE_PORTAL=0 keeps GTK's own chooser in the host's process (no desktop
// portal runs here), and GSETTINGS_BACKEND=memory keeps its settings in memory.
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import type { WebDriver } from 'selenium-webdriver';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { launchDrivenHost, temporaryFolder, type DrivenHost } from './desktop-session';

const run = promisify(execFile);
const chooserTitle = 'Save your accounts';

interface Outcome {
  ok: boolean;
  value: unknown;
  type: string;
}

describe('saving a text file through the save chooser', () => {
  const home = temporaryFolder('mossgate-save-file-');
  const exports = join(home.path, 'exports');
  let host: DrivenHost;
  let driver: WebDriver;
  let mainWindow = '';

  beforeAll(async () => {
    host = await launchDrivenHost({
      HOME: home.path,
      XDG_CONFIG_HOME: join(home.path, 'config'),
      XDG_DATA_HOME: join(home.path, 'data'),
      GTK_USE_PORTAL: '0',
      GSETTINGS_BACKEND: 'memory',
    });
    driver = host.driver;
    mkdirSync(exports);
    mainWindow = (await x11('xdotool', 'search', '--onlyvisible', '--name', '^Mossgate$')).trim();
  });

  afterAll(async () => {
    await host?.stop();
    home.remove();
  });

  afterEach(async () => {
    // A chooser a failed test left open would refuse the next test's save.
    for (const window of await choosers())
      await x11('xdotool', 'key', '--window', window, 'Escape');
  });

  async function x11(tool: string, ...args: string[]): Promise<string> {
    const env = { ...process.env, DISPLAY: host.display.display };
    return (await run(tool, args, { env, timeout: 10_000 })).stdout;
  }

  /** The save choosers on screen, by X window id. */
  async function choosers(): Promise<string[]> {
    const found = await x11(
      'xdotool',
      'search',
      '--onlyvisible',
      '--name',
      `^${chooserTitle}$`,
    ).catch(() => '');
    return found.split('\n').filter(Boolean);
  }

  /** The save chooser once it is on screen, focused for the keyboard. */
  async function openChooser(): Promise<string> {
    let window: string | undefined;
    await expect
      .poll(async () => (window = (await choosers())[0]), { timeout: 10_000 })
      .toBeTruthy();
    await x11('xdotool', 'windowfocus', '--sync', window ?? '');
    return window ?? '';
  }

  /** Starts saveTextFile in the page; `settled` reports how its promise settled. */
  async function startSave(args: unknown) {
    const id = await driver.executeScript<number>(
      `const calls = (window.saveCalls ??= []);
       const id = calls.length;
       calls.push(null);
       window.hostBridge.invoke('saveTextFile', arguments[0]).then(
         (value) => { calls[id] = { ok: true, value, type: typeof value }; },
         (error) => { calls[id] = { ok: false, value: String(error), type: typeof error }; });
       return id;`,
      args,
    );
    const settled = async () =>
      (await driver.wait(
        () => driver.executeScript<Outcome | null>('return window.saveCalls[arguments[0]]', id),
        10_000,
      )) as Outcome;
    return { settled };
  }

  const mode = (path: string) => statSync(path).mode & 0o777;

  it('writes the text to the chosen file, readable by the user alone, and resolves with its name', async () => {
    const text = 'otpauth://totp/Mossgate:ada%40example.com?secret=JBSWY3DPEHPK3PXP\n— ключ ✓\n';
    const call = await startSave({
      suggestedName: '../exports/Mossgate accounts.txt',
      text,
    });
    const chooser = await openChooser();
    // The chooser is the desktop's dialog for the window, modal over it.
    const properties = await x11('xprop', '-id', chooser);
    expect(properties).toContain(
      `WM_TRANSIENT_FOR(WINDOW): window id # 0x${Number(mainWindow).toString(16)}`,
    );
    expect(properties).toContain('_NET_WM_STATE_MODAL');
    // The name field proposes the suggested name's last part; copied out to read it.
    await x11('xdotool', 'key', 'ctrl+a', 'ctrl+c');
    expect(await x11('xclip', '-o', '-selection', 'clipboard')).toBe('Mossgate accounts.txt');

    const target = join(exports, 'saved accounts.txt');
    await x11('xdotool', 'key', 'ctrl+a', 'type', '--delay', '15', target);
    await x11('xdotool', 'key', 'Return');
    expect(await call.settled()).toEqual({ ok: true, value: 'saved accounts.txt', type: 'string' });
    expect(readFileSync(target, 'utf8')).toBe(text);
    expect(mode(target)).toBe(0o600);
    expect(readdirSync(exports)).toEqual(['saved accounts.txt']);
  });

  it('replaces an existing file once the user confirms, leaving it private', async () => {
    const target = join(exports, 'readable.txt');
    writeFileSync(target, 'an older export that anyone could read\n', { mode: 0o644 });
    const call = await startSave({ suggestedName: 'readable.txt', text: 'new\n' });
    const chooser = await openChooser();
    await x11('xdotool', 'key', 'ctrl+a', 'type', '--delay', '15', target);
    await x11('xdotool', 'key', 'Return');
    // GTK asks before replacing; its question is a window of its own, "Replace" its default.
    let question: string | undefined;
    await expect
      .poll(
        async () => {
          const windows = (
            await x11('xdotool', 'search', '--onlyvisible', '--class', 'com.quillmarsh.mossgate')
          )
            .split('\n')
            .filter((window) => window && window !== mainWindow && window !== chooser);
          return (question = windows[0]);
        },
        { timeout: 10_000 },
      )
      .toBeTruthy();
    expect(readFileSync(target, 'utf8')).toBe('an older export that anyone could read\n');
    await x11('xdotool', 'windowfocus', '--sync', question ?? '', 'key', 'Return');
    expect(await call.settled()).toEqual({ ok: true, value: 'readable.txt', type: 'string' });
    expect(readFileSync(target, 'utf8')).toBe('new\n');
    expect(mode(target)).toBe(0o600);
  });

  it('resolves with null and writes nothing when the user cancels', async () => {
    const before = readdirSync(exports);
    const call = await startSave({ suggestedName: 'cancelled.txt', text: 'x' });
    await openChooser();
    await x11('xdotool', 'key', 'Escape');
    expect(await call.settled()).toEqual({ ok: true, value: null, type: 'object' });
    expect(await choosers()).toEqual([]);
    expect(readdirSync(exports)).toEqual(before);
    expect(existsSync(join(home.path, 'cancelled.txt'))).toBe(false);
  });

  it('refuses a second save while a chooser is open', async () => {
    const first = await startSave({ suggestedName: 'first.txt', text: 'x' });
    await openChooser();
    const second = await startSave({ suggestedName: 'second.txt', text: 'y' });
    expect(await second.settled()).toEqual({
      ok: false,
      value: 'A save dialog is already open.',
      type: 'string',
    });
    expect(await choosers()).toHaveLength(1);
    await x11('xdotool', 'key', 'Escape');
    expect(await first.settled()).toMatchObject({ ok: true, value: null });
  });

  it('refuses texts over 16 MiB without opening a chooser', async () => {
    const call = await startSave({
      suggestedName: 'big.txt',
      text: 'x'.repeat(16 * 1024 * 1024 + 1),
    });
    expect(await call.settled()).toEqual({
      ok: false,
      value: 'The text to save is larger than 16 MiB.',
      type: 'string',
    });
    expect(await choosers()).toEqual([]);
  });

  it('refuses a message without the launch token, naming the command, and opens no chooser', async () => {
    const result = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      window.webkit.messageHandlers.mossgateBridge
        .postMessage({ token: 'guess', id: 1, command: 'saveTextFile', args: { suggestedName: 'a.txt', text: 'x' } })
        .then(() => done('accepted'), (error) => done(error.message));`);
    expect(result).toBe('The command saveTextFile is not allowed.');
    expect(await choosers()).toEqual([]);
  });
});
