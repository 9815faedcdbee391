import { siteHost } from './site-host.generated';

/**
 * Whether `url` may leave the program: an absolute https URL on the product web
 * site's host without user name or password. Port, path, query and fragment
 * are not examined (the host's URL scope refuses an explicit port).
 */
export function isAllowedSiteLinkFor(url: string, host: string): boolean {
  const parsed = URL.parse(url);
  return (
    parsed !== null &&
    parsed.protocol === 'https:' &&
    parsed.hostname === host &&
    parsed.username === '' &&
    parsed.password === ''
  );
}

/** The link policy of this build's product web site. */
export function isAllowedSiteLink(url: string): boolean {
  return isAllowedSiteLinkFor(url, siteHost);
}
