// axe-core run inside the page under test, reduced to the findings that
// block a release: those of impact serious or critical.
import axe from 'axe-core';
import type { Page } from 'playwright-core';

/** What axe measured for one colour-contrast node (the first "any" check's data). */
export interface ContrastData {
  readonly fgColor: string;
  readonly bgColor: string;
  readonly contrastRatio: number;
  readonly expectedContrastRatio: string;
  readonly fontSize: string;
  readonly fontWeight: string;
}

export interface AxeNode {
  readonly target: string;
  readonly html: string;
  readonly failureSummary: string;
  readonly contrast: ContrastData | undefined;
}

export interface AxeViolation {
  readonly id: string;
  readonly impact: string;
  readonly help: string;
  readonly nodes: readonly AxeNode[];
}

const blocking = new Set(['serious', 'critical']);

/**
 * Waits until no finite animation is running, so that entry fades and slides
 * are measured at rest: half-way through a fade every colour pair looks too
 * faint. Endless ones (a spinner) are left alone.
 */
async function settle(page: Page): Promise<void> {
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
        .map((animation) => animation.finished.catch(() => undefined)),
    ),
  );
}

/**
 * Runs axe over the whole document as it is now and returns the serious and
 * critical violations. axe's source goes in through the debugger protocol's
 * evaluate, not a script element: the page's content security policy allows
 * scripts from its own origin only, and a script tag with inline content
 * would be refused.
 */
export async function seriousViolations(page: Page): Promise<AxeViolation[]> {
  await settle(page);
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axe.source);
  const violations = await page.evaluate(async () => {
    const results = await window.axe.run(document, { resultTypes: ['violations'] });
    return results.violations.map((violation) => ({
      id: violation.id,
      impact: violation.impact ?? '',
      help: violation.help,
      nodes: violation.nodes.map((node) => ({
        target: node.target.map(String).join(' '),
        html: node.html,
        failureSummary: node.failureSummary ?? '',
        contrast:
          violation.id === 'color-contrast'
            ? (node.any[0]?.data as ContrastData | undefined)
            : undefined,
      })),
    }));
  });
  return violations.filter((violation) => blocking.has(violation.impact));
}

declare global {
  interface Window {
    axe: typeof axe;
  }
}
