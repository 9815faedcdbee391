import { Search } from 'lucide-preact';
import { commandKey } from './command-key';

interface SearchBoxProps {
  /** The field's accessible name, which Control+K looks for; the placeholder repeats it. */
  readonly label: 'Search accounts' | 'Search credentials';
  readonly value: string;
  readonly onSearch: (text: string) => void;
  readonly class?: string;
  /** Shows the Control+K hint inside the box, with the platform's name for the key. */
  readonly hint?: boolean;
}

/** A section's search field with its magnifier. */
export function SearchBox({ label, value, onSearch, class: extra, hint }: SearchBoxProps) {
  return (
    <label class={extra ? `search-box ${extra}` : 'search-box'}>
      <Search size={16} aria-hidden="true" />
      <input
        type="search"
        aria-label={label}
        placeholder={`${label}…`}
        value={value}
        onInput={(event) => onSearch(event.currentTarget.value)}
      />
      {hint && <kbd>{`${commandKey()} K`}</kbd>}
    </label>
  );
}
