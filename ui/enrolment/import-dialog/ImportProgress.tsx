import { useRef } from 'preact/hooks';
import { useFocusWhenLost } from '../use-focus-when-lost';
import type { ImportDialogState } from './import-dialog-state';
import type { ImportDialogModel } from './import-dialog-model';

interface ImportProgressProps {
  state: ImportDialogState;
  model: ImportDialogModel;
}

/** The import on its way, part by part, with a way to stop it. */
export function ImportProgress({ state, model }: ImportProgressProps) {
  const { added, total } = state.progress;
  const cancelRef = useRef<HTMLButtonElement>(null);
  useFocusWhenLost(() => cancelRef.current);
  return (
    <div class="modal-body import-sending">
      <p aria-live="polite">
        Importing… {added} of {total} added
      </p>
      <div
        class="import-progress"
        role="progressbar"
        aria-label="Import progress"
        aria-valuemin={0}
        aria-valuemax={total}
        aria-valuenow={added}
      >
        <span style={{ width: `${total ? Math.round((added / total) * 100) : 0}%` }} />
      </div>
      <button
        ref={cancelRef}
        type="button"
        class="button secondary full"
        disabled={state.cancelling}
        onClick={model.cancel}
      >
        {state.cancelling ? 'Stopping…' : 'Cancel import'}
      </button>
    </div>
  );
}
