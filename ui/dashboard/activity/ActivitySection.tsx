import { Activity } from 'lucide-preact';
import type { ActivityEvent } from '../../service';
import { ActivityExport } from './ActivityExport';
import { eventTime } from './event-time';
import { HistoryCheck } from './HistoryCheck';
import { useOlderEvents } from './use-older-events';

interface ActivitySectionProps {
  readonly events: readonly ActivityEvent[];
  readonly eventsError: string;
  readonly onRetry: () => void;
}

/** Everything the vault service reports, in its order; a failed reload keeps the rows it had. */
export function ActivitySection({ events, eventsError, onRetry }: ActivitySectionProps) {
  const older = useOlderEvents(events);
  return (
    <section class="table-card activity-card" aria-labelledby="activity-title">
      {eventsError && (
        <p class="error" role="alert">
          {eventsError}
          <button type="button" class="button secondary" onClick={onRetry}>
            Retry activity
          </button>
        </p>
      )}
      <div class="table-title">
        <h2 id="activity-title">Recent activity</h2>
        <span>Latest 60 events</span>
      </div>
      <div class="activity-tools">
        <HistoryCheck newest={events[0]?.id ?? ''} />
        <ActivityExport />
      </div>
      {older.rows.length > 0 ? (
        older.rows.map((event) => (
          <div key={event.id} class="event-row">
            <span class="stat-icon lavender">
              <Activity size={17} aria-hidden="true" />
            </span>
            <span class="event-text">
              <strong>{event.action}</strong>
              <small>
                {event.account} · {event.actor}
              </small>
            </span>
            <time dateTime={new Date(event.created).toISOString()}>{eventTime(event.created)}</time>
          </div>
        ))
      ) : (
        <div class="empty-state">
          <Activity size={26} aria-hidden="true" />
          <h3>A fresh start.</h3>
          <p>Copy a code, add an account, or change access to see activity here.</p>
        </div>
      )}
      {older.error && (
        <p class="error" role="alert">
          {older.error}
        </p>
      )}
      {older.canLoad && (
        <button
          type="button"
          class="button secondary older-activity"
          disabled={older.busy}
          onClick={() => void older.loadOlder()}
        >
          {older.busy ? 'Loading…' : 'Show older activity'}
        </button>
      )}
    </section>
  );
}
