import { Activity } from 'lucide-preact';
import type { ActivityEvent } from '../../service';
import { eventTime } from './event-time';

interface ActivitySectionProps {
  readonly events: readonly ActivityEvent[];
  readonly eventsError: string;
  readonly onRetry: () => void;
}

/** Everything the vault service reports, in its order; a failed reload keeps the rows it had. */
export function ActivitySection({ events, eventsError, onRetry }: ActivitySectionProps) {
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
      {events.length > 0 ? (
        events.map((event) => (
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
    </section>
  );
}
