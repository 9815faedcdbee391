/** The switch that masks every code on the cards; copying still takes the real code. */
export function HideCodesSwitch({
  on,
  onChange,
}: {
  on: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label="Hide verification codes"
      class={on ? 'toggle on' : 'toggle'}
      onClick={() => onChange(!on)}
    >
      <span class="knob" />
    </button>
  );
}
