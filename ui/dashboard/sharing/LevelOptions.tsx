import { accessLevels } from './access-levels';

/** The two levels; "both" cannot be chosen while there are no login details to share. */
export function LevelOptions({ hasCredentials }: { hasCredentials: boolean }) {
  return (
    <>
      {accessLevels.map(({ value, label }) => (
        <option key={value} value={value} disabled={value === 'both' && !hasCredentials}>
          {label}
        </option>
      ))}
    </>
  );
}
