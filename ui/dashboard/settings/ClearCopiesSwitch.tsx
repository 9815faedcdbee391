import { useState } from 'preact/hooks';
import { clearsCopies, setClearsCopies } from './clear-copies-setting';
import { ToggleSwitch } from './ToggleSwitch';

export const clearCopiesTitle = 'Clear copied codes and passwords after 30 seconds';

/** The switch that has the clipboard forget copied codes and passwords; kept for the next start. */
export function ClearCopiesSwitch() {
  const [on, setOn] = useState(clearsCopies);
  return (
    <ToggleSwitch
      label={clearCopiesTitle}
      on={on}
      onChange={(next) => {
        setClearsCopies(next);
        setOn(next);
      }}
    />
  );
}
