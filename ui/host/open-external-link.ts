import { lazyModule } from './lazy-module';
import { isAllowedSiteLink } from './site-link-policy';

const openerModule = lazyModule(() => import('./open-url-command'));

/**
 * Opens a link of the product web site in the default browser. A URL that fails
 * the link policy rejects with "This link cannot be opened." without reaching
 * the host; the host's refusal or failure rejects with its text.
 */
export async function openExternalLink(url: string): Promise<void> {
  if (!isAllowedSiteLink(url)) throw new Error('This link cannot be opened.');
  const { openUrlInBrowser } = await openerModule();
  return openUrlInBrowser(url);
}
