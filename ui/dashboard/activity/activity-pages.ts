import type { ActivityEvent, VaultRequestOptions } from '../../service';

type Api = (path: string, options?: VaultRequestOptions) => Promise<unknown>;

/** As many events as the service lists at first; a shorter page is the last one. */
export const eventPage = 60;
/** The most the service gives in one page. */
const largestPage = 200;

const asEvents = (answer: unknown): ActivityEvent[] =>
  Array.isArray(answer) ? (answer as ActivityEvent[]) : [];

/** Up to `limit` of the user's events older than the event `before`, newest first. */
export async function eventsBefore(api: Api, before: string, limit = eventPage) {
  const query = new URLSearchParams({ before, limit: String(limit) });
  return asEvents(await api(`/events?${query.toString()}`));
}

/** Every event the user may see, newest first, fetched page by page. */
export async function everyEvent(api: Api): Promise<ActivityEvent[]> {
  const all = asEvents(await api(`/events?limit=${largestPage}`));
  for (let page = all; page.length === largestPage;) {
    page = await eventsBefore(api, all[all.length - 1]?.id ?? '', largestPage);
    all.push(...page);
  }
  return all;
}
