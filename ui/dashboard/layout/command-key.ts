/** What the page can learn of the platform, from the newest clue to the oldest. */
export interface PlatformClues {
  readonly userAgentData?: { readonly platform?: string };
  readonly platform?: string;
  readonly userAgent?: string;
}

/**
 * The name of the key that goes with K and C: "⌘" on macOS only, "Ctrl" on
 * Linux, Windows and anything unknown. The first clue the browser gives
 * decides; an iPhone's or iPad's user agent claims to be "like Mac OS X",
 * which does not count.
 */
export function commandKeyName({ userAgentData, platform, userAgent }: PlatformClues): string {
  const clue = userAgentData?.platform || platform || userAgent || '';
  return /mac/i.test(clue) && !/iphone|ipad|ipod/i.test(clue) ? '⌘' : 'Ctrl';
}

/** The command key's name on the platform this page runs on. */
export function commandKey(): string {
  return commandKeyName(navigator as PlatformClues);
}
