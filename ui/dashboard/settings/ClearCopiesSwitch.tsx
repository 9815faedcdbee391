import { useState } from 'preact/hooks';
import { clearsCopies, setClearsCopies } from './clear-copies-setting';

export const clearCopiesTitle = 'Clear copied codes and passwords after 30 seconds';

/** The switch that has the clipboard forget copied codes and passwords; kept for the next start. */
export function ClearCopiesSwitch() {
  const [on, setOn] = useState(clearsCopies);
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={clearCopiesTitle}
      class={on ? 'toggle on' : 'toggle'}
      onClick={() => {
        setClearsCopies(!on);
        setOn(!on);
      }}
    >
      <span class="knob" />
    </button>
  );
}
