import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  type Appearance,
  chooseAppearance,
  chooseMoreContrast,
  followAppearance,
  storedAppearance,
  storedMoreContrast,
} from './appearance';

/** The desktop's two preferences as the page's media queries report them, changeable at will. */
function fakeDesktop() {
  const matching = new Set<string>();
  const listeners = new Map<string, (() => void)[]>();
  vi.spyOn(window, 'matchMedia').mockImplementation(
    (query: string) =>
      ({
        get matches() {
          return matching.has(query);
        },
        addEventListener: (_type: string, listener: () => void) =>
          listeners.set(query, [...(listeners.get(query) ?? []), listener]),
      }) as unknown as MediaQueryList,
  );
  const set = (query: string, on: boolean) => {
    if (on) matching.add(query);
    else matching.delete(query);
    for (const listener of listeners.get(query) ?? []) listener();
  };
  return {
    prefersDark: (on: boolean) => set('(prefers-color-scheme: dark)', on),
    prefersMoreContrast: (on: boolean) => set('(prefers-contrast: more)', on),
  };
}

const root = document.documentElement;
const shown = () => ({ theme: root.dataset.theme, contrast: root.dataset.contrast ?? 'normal' });

let desktop: ReturnType<typeof fakeDesktop>;
beforeEach(() => {
  localStorage.clear();
  delete root.dataset.theme;
  delete root.dataset.contrast;
  desktop = fakeDesktop();
});
afterEach(() => vi.restoreAllMocks());

describe('the palette on the root element', () => {
  const cases: readonly {
    appearance: Appearance;
    desktopDark: boolean;
    theme: string;
  }[] = [
    { appearance: 'system', desktopDark: false, theme: 'light' },
    { appearance: 'system', desktopDark: true, theme: 'dark' },
    { appearance: 'light', desktopDark: true, theme: 'light' },
    { appearance: 'dark', desktopDark: false, theme: 'dark' },
  ];
  it.each(cases)(
    '$appearance on a desktop that prefers dark: $desktopDark shows $theme',
    ({ appearance, desktopDark, theme }) => {
      desktop.prefersDark(desktopDark);
      chooseAppearance(appearance);
      expect(shown().theme).toBe(theme);
    },
  );

  it('takes more contrast from the switch or from the desktop', () => {
    followAppearance();
    expect(shown().contrast).toBe('normal');
    desktop.prefersMoreContrast(true);
    expect(shown().contrast).toBe('more');
    desktop.prefersMoreContrast(false);
    chooseMoreContrast(true);
    expect(shown().contrast).toBe('more');
    chooseMoreContrast(false);
    expect(shown().contrast).toBe('normal');
  });

  it('follows the desktop as it changes while "System" is chosen, and only then', () => {
    followAppearance();
    expect(shown()).toEqual({ theme: 'light', contrast: 'normal' });
    desktop.prefersDark(true);
    expect(shown().theme).toBe('dark');
    chooseAppearance('light');
    desktop.prefersDark(false);
    desktop.prefersDark(true);
    expect(shown().theme).toBe('light');
  });
});

describe('the stored choices', () => {
  it('keeps both choices in local storage for the next start', () => {
    chooseAppearance('dark');
    chooseMoreContrast(true);
    expect([localStorage.getItem('mossgate.appearance'), storedAppearance()]).toEqual([
      'dark',
      'dark',
    ]);
    expect(storedMoreContrast()).toBe(true);
    // The next start applies them before anything is drawn.
    delete root.dataset.theme;
    delete root.dataset.contrast;
    followAppearance();
    expect(shown()).toEqual({ theme: 'dark', contrast: 'more' });
  });

  it.each([null, '', 'Dark', 'sepia'])('reads %j as "System"', (value) => {
    if (value !== null) localStorage.setItem('mossgate.appearance', value);
    expect(storedAppearance()).toBe('system');
  });

  it('keeps the choice for this run when local storage is refused', () => {
    vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('The operation is insecure.', 'SecurityError');
    });
    desktop.prefersDark(true);
    followAppearance();
    expect(shown().theme).toBe('dark');
    chooseAppearance('light');
    expect(shown().theme).toBe('light');
  });
});
