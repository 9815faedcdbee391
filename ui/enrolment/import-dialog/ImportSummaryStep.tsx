import { CircleCheck } from 'lucide-preact';
import { useRef } from 'preact/hooks';
import { useFocusWhenLost } from '../use-focus-when-lost';
import type { ImportSummary } from './import-dialog-state';
import { accounts } from './ImportPreview';

interface ImportSummaryStepProps {
  summary: ImportSummary;
  onDone: () => void;
}

/** What the import added, and what it left behind and why. */
export function ImportSummaryStep({ summary, onDone }: ImportSummaryStepProps) {
  const doneRef = useRef<HTMLButtonElement>(null);
  useFocusWhenLost(() => doneRef.current);
  const { added, skipped, notSent, cancelled, failure } = summary;
  return (
    <div class="modal-body import-summary">
      <h3>
        <CircleCheck size={20} aria-hidden="true" />
        Added {accounts(added)} to your vault.
      </h3>
      {cancelled && (
        <p>
          Import cancelled. {accounts(notSent)} {notSent === 1 ? 'was' : 'were'} not sent.
        </p>
      )}
      {failure && (
        <p class="error" role="alert">
          {failure} {accounts(notSent)} {notSent === 1 ? 'was' : 'were'} not sent.
        </p>
      )}
      {skipped.length > 0 && (
        <ul class="import-skipped">
          {skipped.map((group) => (
            <li key={group.reason}>
              <strong>{group.count} skipped</strong> — {group.reason}
            </li>
          ))}
        </ul>
      )}
      <button ref={doneRef} type="button" class="button primary full" onClick={onDone}>
        Done
      </button>
    </div>
  );
}
