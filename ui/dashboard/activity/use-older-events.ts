import { useState } from 'preact/hooks';
import type { ActivityEvent } from '../../service';
import { useController } from '../controller-context';
import { failureMessage } from '../controller/failure-message';
import { eventPage, eventsBefore } from './activity-pages';

/**
 * The pages below the latest events, loaded one at a time on request. They
 * stay while the log is open; each reload brings the latest page anew, and an
 * older row it now holds is shown once.
 */
export function useOlderEvents(latest: readonly ActivityEvent[]) {
  const { api } = useController();
  const [older, setOlder] = useState<readonly ActivityEvent[]>([]);
  const [ended, setEnded] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  const shown = new Set(latest.map((event) => event.id));
  const rows = [...latest, ...older.filter((event) => !shown.has(event.id))];

  const loadOlder = async () => {
    const last = rows[rows.length - 1];
    if (busy || !last) return;
    setBusy(true);
    setError('');
    try {
      const page = await eventsBefore(api, last.id);
      setOlder((before) => [...before, ...page]);
      if (page.length < eventPage) setEnded(true);
    } catch (failure) {
      setError(failureMessage(failure));
    } finally {
      setBusy(false);
    }
  };

  return { rows, canLoad: !ended && latest.length >= eventPage, busy, error, loadOlder };
}
