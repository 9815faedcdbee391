import { FileDown } from 'lucide-preact';
import { useState } from 'preact/hooks';
import { useController } from '../controller-context';
import { failureMessage } from '../controller/failure-message';
import { activityCsv, activityFileName } from './activity-csv';
import { everyEvent } from './activity-pages';

/** Saves every event the user may see as CSV, through the host's save chooser. */
export function ActivityExport() {
  const { api, saveTextFile, notify } = useController();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  const exportActivity = async () => {
    if (busy) return;
    setBusy(true);
    setError('');
    try {
      const events = await everyEvent(api);
      const saved = await saveTextFile(activityFileName(new Date()), activityCsv(events));
      if (saved !== null)
        notify(
          `Exported ${events.length === 1 ? '1 event' : `${events.length} events`} to ${saved}`,
        );
    } catch (failure) {
      setError(failureMessage(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <>
      <button
        type="button"
        class="button secondary"
        disabled={busy}
        onClick={() => void exportActivity()}
      >
        <FileDown size={16} aria-hidden="true" />
        {busy ? 'Exporting…' : 'Export activity (CSV)'}
      </button>
      {error && (
        <p class="error" role="alert">
          {error}
        </p>
      )}
    </>
  );
}
