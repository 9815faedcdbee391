// The palette the page shows: light or dark, with or without more contrast.
// The user's choices live in the page's local storage; "System" and an unset
// contrast switch follow the desktop through the two media queries. The
// result lands on the root element as data-theme and data-contrast, which the
// palette files key on.

export type Appearance = 'system' | 'light' | 'dark';

/** The choices Settings offers, in the order shown. */
export const appearances: readonly Appearance[] = ['system', 'light', 'dark'];

const appearanceKey = 'mossgate.appearance';
const moreContrastKey = 'mossgate.moreContrast';
const prefersDark = '(prefers-color-scheme: dark)';
const prefersMoreContrast = '(prefers-contrast: more)';

// Local storage may be refused by the web view: the choices then last for this run only.
const keptForThisRun = new Map<string, string>();

function read(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return keptForThisRun.get(key) ?? null;
  }
}

function write(key: string, value: string): void {
  keptForThisRun.set(key, value);
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Kept for this run above.
  }
}

/** The stored choice; anything else stored (or nothing) counts as "system". */
export function storedAppearance(): Appearance {
  const value = read(appearanceKey);
  return appearances.find((choice) => choice === value) ?? 'system';
}

/** Whether the user turned "More contrast" on. */
export function storedMoreContrast(): boolean {
  return read(moreContrastKey) === 'true';
}

/** Sets data-theme and data-contrast on the root element from the choices and the desktop. */
export function applyAppearance(): void {
  const appearance = storedAppearance();
  const dark =
    appearance === 'dark' || (appearance === 'system' && window.matchMedia(prefersDark).matches);
  const more = storedMoreContrast() || window.matchMedia(prefersMoreContrast).matches;
  const root = document.documentElement;
  root.dataset.theme = dark ? 'dark' : 'light';
  if (more) root.dataset.contrast = 'more';
  else delete root.dataset.contrast;
}

/**
 * Applies the palette now and again whenever the desktop's colour scheme or
 * contrast preference changes. Called once, before the first screen is drawn,
 * so the page never shows the wrong palette first.
 */
export function followAppearance(): void {
  applyAppearance();
  for (const query of [prefersDark, prefersMoreContrast]) {
    window.matchMedia(query).addEventListener('change', applyAppearance);
  }
}

/** Keeps `appearance` and applies it at once. */
export function chooseAppearance(appearance: Appearance): void {
  write(appearanceKey, appearance);
  applyAppearance();
}

/** Keeps the "More contrast" switch and applies it at once. */
export function chooseMoreContrast(on: boolean): void {
  write(moreContrastKey, String(on));
  applyAppearance();
}
