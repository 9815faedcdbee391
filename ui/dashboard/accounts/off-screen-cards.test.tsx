import { act, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { account } from '../test-support/scripted-vault';
import { advance, renderDashboard } from '../test-support/render-dashboard';

// The one edge the test browser lacks: it never reports intersections, so
// the observer is scripted here and the test says which cards are in view.
const watched = new Map<Element, (entries: IntersectionObserverEntry[]) => void>();

class ScriptedIntersectionObserver {
  constructor(private readonly report: (entries: IntersectionObserverEntry[]) => void) {}
  observe(node: Element) {
    watched.set(node, this.report);
  }
  unobserve(node: Element) {
    watched.delete(node);
  }
  disconnect() {
    watched.clear();
  }
}

const start = new Date('2026-03-02T10:00:10.000Z').getTime();

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(start);
  vi.stubGlobal('IntersectionObserver', ScriptedIntersectionObserver);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  watched.clear();
});

const card = (name: string) =>
  screen.getByRole('heading', { name, level: 2 }).closest('article') as HTMLElement;
const label = (name: string) => card(name).querySelector('.seconds-left')?.textContent;
const code = (name: string) => card(name).querySelector('.otp')?.textContent;

function scroll(name: string, isIntersecting: boolean) {
  const target = card(name);
  act(() =>
    watched.get(target)?.([{ target, isIntersecting } as unknown as IntersectionObserverEntry]),
  );
}

describe('cards out of view', () => {
  it('stand still while out of view and show the present when they come back', async () => {
    await renderDashboard([account({ id: 'a', name: 'Near' }), account({ id: 'b', name: 'Far' })]);
    scroll('Near', true);
    scroll('Far', false);
    await advance(3000);
    expect(label('Near')).toBe('17s');
    expect(label('Far')).toBe('20s');

    scroll('Far', true);
    expect(label('Far')).toBe('17s');
    await advance(1000);
    expect(label('Far')).toBe('16s');
  });

  it('hide a code that expired out of view as soon as they come back', async () => {
    await renderDashboard([account({ id: 'a', name: 'Far', expiresAt: start + 1500 })]);
    scroll('Far', false);
    await advance(2000);
    expect(code('Far')).toBe('123 456');

    scroll('Far', true);
    expect(code('Far')).toBe('— — —');
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Copy Far code' }).disabled).toBe(
      true,
    );
  });

  it('draw what a reload brought only when they come back', async () => {
    const { controller, vault } = await renderDashboard([account({ id: 'a', name: 'Far' })]);
    scroll('Far', false);
    void controller.refresh();
    vault.answer('/accounts?includeCodes=true', [
      account({ id: 'a', name: 'Far', code: '222333' }),
    ]);
    await advance(0);
    expect(code('Far')).toBe('123 456');

    scroll('Far', true);
    expect(code('Far')).toBe('222 333');
  });
});
