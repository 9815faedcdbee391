/** A settings switch: a pill whose knob slides right while on. */
export function ToggleSwitch({
  label,
  on,
  onChange,
}: {
  label: string;
  on: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      class={on ? 'toggle on' : 'toggle'}
      onClick={() => onChange(!on)}
    >
      <span class="knob" />
    </button>
  );
}
