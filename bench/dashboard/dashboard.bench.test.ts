// How much main-thread time the dashboard's once-a-second tick costs with 50
// and 500 accounts on screen, and how long after a 30-second boundary the new
// codes appear, in Chromium against the local vault service.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, inject, it } from 'vitest';
import { launchBrowser, openHostedPage } from '../../e2e/support/browser';
import { type VaultUser, vaultUsers } from '../../e2e/support/vault-user';

const { appOrigin, emulatorOrigin, vaultOrigin } = inject('e2e');
const users = vaultUsers(emulatorOrigin, vaultOrigin);
const ticksMeasured = 30;
// Long enough to hold a window's start, with its reload of every code.
const tracedMs = 31_000;
let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(() => browser.close());

/**
 * Times every run of the dashboard's 1000 ms interval: the callback, the
 * redraw that Preact queues as a microtask during it, and the style and
 * layout work that the redraw forces.
 */
function timeTicks() {
  const samples: number[] = [];
  const scriptSamples: number[] = [];
  Object.defineProperty(window, '__tickSamples', { value: samples });
  Object.defineProperty(window, '__scriptSamples', { value: scriptSamples });
  const setIntervalBefore = window.setInterval.bind(window);
  window.setInterval = ((run: () => void, ms: number) => {
    if (ms !== 1000) return setIntervalBefore(run, ms);
    return setIntervalBefore(() => {
      const started = performance.now();
      run();
      queueMicrotask(() => {
        const scripted = performance.now();
        void document.body.offsetHeight;
        samples.push(performance.now() - started);
        scriptSamples.push(scripted - started);
      });
    }, ms);
  }) as typeof window.setInterval;
}

async function dashboardWith(count: number): Promise<Page> {
  const user: VaultUser = await users.verified();
  for (let index = 0; index < count; index += 1) {
    await users.addAccount(user, `Service ${index}`, 'JBSWY3DPEHPK3PXP');
  }
  const page = await openHostedPage(browser);
  await page.context().addInitScript(timeTicks);
  await page.goto(`${appOrigin}/#/login`);
  await page.getByLabel('Email address', { exact: true }).fill(user.email);
  await page.getByLabel('Password', { exact: true }).fill(user.password);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await page
    .locator('.account-card')
    .nth(count - 1)
    .waitFor();
  return page;
}

function percentile(sorted: number[], share: number): number {
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)] ?? NaN;
}

interface TickTimes {
  readonly p50: number;
  readonly p95: number;
  readonly scriptP50: number;
  readonly scriptP95: number;
  /** Main-thread time per second of wall clock while the ticks ran. */
  readonly busy: number;
  /** The longest main-thread task meanwhile: how long the page froze at worst. */
  readonly longestTask: number;
}

/** The cards' staggered entry runs once, 45 ms apart; ticks are timed after it. */
function entryFinished(page: Page) {
  return page.waitForFunction(
    () =>
      document
        .getAnimations()
        .every((animation) => animation.playState !== 'running' || !('animationName' in animation)),
    undefined,
    { timeout: 60_000, polling: 500 },
  );
}

const sampleCount = (page: Page) =>
  page.evaluate(() => (window as unknown as { __tickSamples: number[] }).__tickSamples.length);

/**
 * What the page's main thread did while the trace ran: its busy time per
 * second (ticks, frames, animations; a tick that is cheap itself but leaves
 * the browser animating off-screen bars shows up here) and its longest task.
 */
async function traceMainThread(page: Page) {
  const cdp = await page.context().newCDPSession(page);
  const events: TraceEvent[] = [];
  cdp.on('Tracing.dataCollected', ({ value }) =>
    events.push(...(value as unknown as TraceEvent[])),
  );
  await cdp.send('Tracing.start', {
    traceConfig: {
      includedCategories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink'],
    },
    transferMode: 'ReportEvents',
  });
  const started = Date.now();
  return async (): Promise<{ busy: number; longestTask: number }> => {
    const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.end');
    await complete;
    const seconds = (Date.now() - started) / 1000;
    const main = events.find(
      (event) => event.name === 'thread_name' && event.args?.name === 'CrRendererMain',
    );
    const durations = events
      .filter(
        (event) => event.name === 'RunTask' && event.pid === main?.pid && event.tid === main?.tid,
      )
      .map((event) => (event.dur ?? 0) / 1000);
    return {
      busy: durations.reduce((sum, ms) => sum + ms, 0) / seconds,
      longestTask: Math.max(0, ...durations),
    };
  };
}

interface TraceEvent {
  readonly name: string;
  readonly pid: number;
  readonly tid: number;
  readonly dur?: number;
  readonly args?: { name?: string };
}

async function tickTimes(page: Page): Promise<TickTimes> {
  await entryFinished(page);
  const first = await sampleCount(page);
  await page.waitForFunction(
    (wanted) => (window as unknown as { __tickSamples: number[] }).__tickSamples.length >= wanted,
    first + ticksMeasured,
    { timeout: (ticksMeasured + 10) * 1000 },
  );
  const traced = await traceMainThread(page);
  await page.waitForTimeout(tracedMs);
  const { busy, longestTask } = await traced();
  const [total, script] = await page.evaluate(
    ({ from, count }) => {
      const recorded = window as unknown as { __tickSamples: number[]; __scriptSamples: number[] };
      return [
        recorded.__tickSamples.slice(from, from + count),
        recorded.__scriptSamples.slice(from, from + count),
      ];
    },
    { from: first, count: ticksMeasured },
  );
  const sorted = (samples: number[] = []) => [...samples].sort((a, b) => a - b);
  return {
    p50: percentile(sorted(total), 0.5),
    p95: percentile(sorted(total), 0.95),
    scriptP50: percentile(sorted(script), 0.5),
    scriptP95: percentile(sorted(script), 0.95),
    busy,
    longestTask,
  };
}

/**
 * From a 30-second boundary until the first card shows a code that differs
 * from the one it showed a second before it. A boundary less than two seconds
 * away is skipped so that the watch starts inside a settled window.
 */
function nextCodesDelay(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const otp = document.querySelector('.otp') as HTMLElement;
        let boundary = Math.ceil(Date.now() / 30_000) * 30_000;
        if (boundary - Date.now() < 2000) boundary += 30_000;
        setTimeout(
          () => {
            const before = otp.textContent;
            const observer = new MutationObserver(() => {
              const text = otp.textContent ?? '';
              if (/^\d{3} \d{3}$/.test(text) && text !== before) {
                observer.disconnect();
                resolve(Date.now() - boundary);
              }
            });
            observer.observe(otp, { characterData: true, childList: true, subtree: true });
          },
          boundary - Date.now() - 1000,
        );
      }),
  );
}

it('measures the tick and the new codes at 50 and 500 accounts', { timeout: 600_000 }, async () => {
  const results: Record<number, TickTimes & { nextCodes: number }> = {};
  for (const count of [50, 500]) {
    const page = await dashboardWith(count);
    const ticks = await tickTimes(page);
    results[count] = { ...ticks, nextCodes: await nextCodesDelay(page) };
    await page.context().close();
  }
  const ms = (value: number | undefined) => `${(value ?? NaN).toFixed(2)} ms`;
  const small = results[50];
  const large = results[500];
  console.log(
    [
      "dashboard tick, main-thread time over 30 ticks after the cards' entry (callback, redraw, style and layout):",
      `   50 accounts: p50 ${ms(small?.p50)}, p95 ${ms(small?.p95)}; script alone p50 ${ms(small?.scriptP50)}, p95 ${ms(small?.scriptP95)}`,
      `  500 accounts: p50 ${ms(large?.p50)}, p95 ${ms(large?.p95)}; script alone p50 ${ms(large?.scriptP50)}, p95 ${ms(large?.scriptP95)}`,
      `  ratio 500/50: p50 ${((large?.p50 ?? NaN) / (small?.p50 ?? NaN)).toFixed(1)}×, p95 ${((large?.p95 ?? NaN) / (small?.p95 ?? NaN)).toFixed(1)}×`,
      `  budget for p95: ${ms(1000 / 60 / 4)} (a quarter of a 60 Hz frame)`,
      'main thread over the next 31 s, traced: busy per second (ticks, frames, animations); longest task (a window start included):',
      `   50 accounts: ${ms(small?.busy)}; ${ms(small?.longestTask)}`,
      `  500 accounts: ${ms(large?.busy)}; ${ms(large?.longestTask)}`,
      'from a 30-second boundary to the new codes on screen:',
      `   50 accounts: ${ms(small?.nextCodes)}`,
      `  500 accounts: ${ms(large?.nextCodes)}`,
    ].join('\n'),
  );
});
