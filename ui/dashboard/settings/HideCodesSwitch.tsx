import { ToggleSwitch } from './ToggleSwitch';

/** The switch that masks every code on the cards; copying still takes the real code. */
export function HideCodesSwitch({
  on,
  onChange,
}: {
  on: boolean;
  onChange: (on: boolean) => void;
}) {
  return <ToggleSwitch label="Hide verification codes" on={on} onChange={onChange} />;
}
