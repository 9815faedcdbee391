import { accessLengths } from './access-length';

/** The lengths a grant can be given for, "Until revoked" last. */
export function LengthOptions() {
  return (
    <>
      {accessLengths.map(({ value, label }) => (
        <option key={value} value={value}>
          {label}
        </option>
      ))}
    </>
  );
}
