import type { BuildSettings } from './build-settings';
import { buildSettings } from './build-settings.generated';

export interface SiteLink {
  readonly label: string;
  readonly href: string;
}

const sitePages = [
  { label: 'Privacy policy', path: '/privacy' },
  { label: 'Terms of use', path: '/terms' },
  { label: 'Help & support', path: '/support' },
] as const;

/** The product web site's pages, in the order every view lists them. */
export function siteLinksFor(settings: BuildSettings): readonly SiteLink[] {
  const origin = settings.SITE_ORIGIN ?? '';
  return Object.freeze(
    sitePages.map(({ label, path }) => Object.freeze({ label, href: new URL(path, origin).href })),
  );
}

/** The three site links of this build. */
export const siteLinks = siteLinksFor(buildSettings);
