import { Activity } from 'lucide-preact';
import type { ActivityEvent } from '../../service';
import { RailHeading } from '../layout/RailHeading';
import { eventDate } from './event-time';

interface RailActivityProps {
  readonly events: readonly ActivityEvent[];
  readonly showActivity: () => void;
}

/** The two newest events; the full list and its errors are the Activity log's. */
export function RailActivity({ events, showActivity }: RailActivityProps) {
  return (
    <section class="rail-activity" aria-labelledby="rail-activity-title">
      <RailHeading
        id="rail-activity-title"
        title="Latest activity"
        linkLabel="View activity log"
        onLink={showActivity}
      />
      {events.length > 0 ? (
        events.slice(0, 2).map((event) => (
          <div key={event.id} class="rail-event">
            <Activity size={15} aria-hidden="true" />
            <span>
              <strong>{event.action}</strong>
              <small>
                {event.account} · {eventDate(event.created)}
              </small>
            </span>
          </div>
        ))
      ) : (
        <p class="rail-description">No activity yet. Your recent vault actions will appear here.</p>
      )}
    </section>
  );
}
