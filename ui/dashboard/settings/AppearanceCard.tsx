import { useState } from 'preact/hooks';
import {
  type Appearance,
  appearances,
  chooseAppearance,
  chooseMoreContrast,
  storedAppearance,
  storedMoreContrast,
} from '../../style';
import { SettingRow } from './SettingRow';
import { ToggleSwitch } from './ToggleSwitch';

const labels: Record<Appearance, string> = { system: 'System', light: 'Light', dark: 'Dark' };

/** The palette choices: light, dark or the desktop's, and more contrast. Kept on this device. */
export function AppearanceCard() {
  const [appearance, setAppearance] = useState(storedAppearance);
  const [moreContrast, setMoreContrast] = useState(storedMoreContrast);
  const choose = (choice: Appearance) => {
    chooseAppearance(choice);
    setAppearance(choice);
  };
  const switchContrast = (on: boolean) => {
    chooseMoreContrast(on);
    setMoreContrast(on);
  };
  return (
    <section class="table-card settings-card" aria-labelledby="settings-appearance">
      <h2 id="settings-appearance">Appearance</h2>
      <SettingRow title="Theme" text="Follow your desktop, or keep Mossgate light or dark.">
        <div class="appearance-choices" role="radiogroup" aria-label="Appearance">
          {appearances.map((choice) => (
            <label key={choice}>
              <input
                type="radio"
                name="appearance"
                value={choice}
                checked={appearance === choice}
                onChange={() => choose(choice)}
              />
              {labels[choice]}
            </label>
          ))}
        </div>
      </SettingRow>
      <SettingRow title="More contrast" text="Stronger text and focus rings, easier on the eyes.">
        <ToggleSwitch label="More contrast" on={moreContrast} onChange={switchContrast} />
      </SettingRow>
    </section>
  );
}
