// Chromium in app mode on the host's own bundle, signed in as the same user,
// for the idle benchmark's side-by-side figures. The bundle has the local
// profile's addresses compiled in, and the vault service in emulator mode
// lets the UI development server's origin in, so the bundle is served there.
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';
import { temporaryFolder } from '../../e2e/host/desktop-session';
import type { VaultUser } from '../../e2e/support/vault-user';
import { serveBundle } from '../startup/bundle-server';

export interface ChromiumApp {
  readonly pid: number;
  stop(): Promise<void>;
}

export async function openChromiumApp(
  display: string,
  user: VaultUser,
  cards: number,
): Promise<ChromiumApp> {
  const bundle = await serveBundle(5173, 'localhost');
  const profile = temporaryFolder('mossgate-bench-idle-chromium-');
  const program = spawn(
    'chromium',
    [
      `--app=${bundle.url.replace('/index.html', '/#/login')}`,
      `--user-data-dir=${profile.path}`,
      '--window-size=1440,960',
      '--window-position=0,0',
      '--remote-debugging-port=0',
      '--no-first-run',
      '--no-default-browser-check',
      // Chromium refuses to run as root with its sandbox on; CI machines run as root.
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
    ],
    { env: { ...process.env, DISPLAY: display }, stdio: ['ignore', 'ignore', 'pipe'] },
  );
  const stop = async () => {
    program.kill();
    await new Promise((resolve) => program.once('exit', resolve));
    bundle.server.close();
    profile.remove();
  };
  try {
    const devtools = await new Promise<string>((resolve, reject) => {
      let text = '';
      program.stderr?.on('data', (chunk: Buffer) => {
        text += chunk.toString();
        const match = /DevTools listening on (ws:\/\/\S+)/.exec(text);
        if (match?.[1]) resolve(match[1]);
      });
      program.once('exit', () => reject(new Error('chromium exited')));
    });
    // Signed in through the page, then the DevTools connection is dropped so
    // that it costs nothing while the figures are taken.
    const browser = await chromium.connectOverCDP(devtools);
    const page = browser.contexts()[0]?.pages()[0];
    if (!page) throw new Error('the app window has no page');
    await page.getByLabel('Email address', { exact: true }).fill(user.email);
    await page.getByLabel('Password', { exact: true }).fill(user.password);
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await page.waitForFunction(
      (count) => document.querySelectorAll('.account-card').length === count,
      cards,
      { timeout: 30_000 },
    );
    await browser.close();
    if (program.pid === undefined) throw new Error('chromium has no process id');
    return { pid: program.pid, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
