// Debian's Chromium driven by Playwright, with the page globals the desktop
// host defines: the hosted flag and a bridge that records every command.
import { type Browser, type Page, chromium } from 'playwright-core';

export interface HostCall {
  readonly command: string;
  readonly args: Record<string, unknown>;
}

/** Chromium as every test runs it; `extraArgs` add switches such as a fake camera. */
export function launchBrowser(extraArgs: readonly string[] = []): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      ...extraArgs,
    ],
  });
}

function defineHostGlobals() {
  const calls: unknown[] = [];
  // A save is answered as if the user kept the suggested name.
  const invoke = (command: string, args: Record<string, unknown> = {}) => {
    calls.push({ command, args });
    return Promise.resolve(command === 'saveTextFile' ? args.suggestedName : undefined);
  };
  Object.defineProperty(window, '__hostCalls', { value: calls });
  Object.defineProperty(window, 'isHosted', { value: true });
  Object.defineProperty(window, 'hostBridge', { value: Object.freeze({ invoke }) });
}

/** A fresh page (own cookies and storage) at the desktop window's size. */
export async function openHostedPage(browser: Browser): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1440, height: 960 } });
  await context.addInitScript(defineHostGlobals);
  return context.newPage();
}

export function hostCalls(page: Page): Promise<HostCall[]> {
  return page.evaluate(() => (window as unknown as { __hostCalls: HostCall[] }).__hostCalls);
}
