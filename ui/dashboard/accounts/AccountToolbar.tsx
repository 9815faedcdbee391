import { Search } from 'lucide-preact';
import { type AccountTab, accountTabs } from '../controller/dashboard-state';

interface AccountToolbarProps {
  tab: AccountTab;
  search: string;
  total: number;
  onTab: (tab: AccountTab) => void;
  onSearch: (search: string) => void;
}

export function AccountToolbar({ tab, search, total, onTab, onSearch }: AccountToolbarProps) {
  return (
    <div class="toolbar">
      <div class="tabs">
        {accountTabs.map((name) => (
          <button
            key={name}
            type="button"
            class={name === tab ? 'selected' : undefined}
            onClick={() => onTab(name)}
          >
            {name}
            {name === 'All accounts' && <span class="tab-count">{total}</span>}
          </button>
        ))}
      </div>
      <label class="search-box">
        <Search size={16} aria-hidden="true" />
        <input
          type="search"
          aria-label="Search accounts"
          placeholder="Search accounts…"
          value={search}
          onInput={(event) => onSearch(event.currentTarget.value)}
        />
        <kbd>⌘ K</kbd>
      </label>
    </div>
  );
}
