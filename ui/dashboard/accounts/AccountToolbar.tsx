import { type AccountTab, accountTabs } from '../controller/dashboard-state';
import { SearchBox } from '../layout/SearchBox';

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
      <SearchBox label="Search accounts" value={search} onSearch={onSearch} hint />
    </div>
  );
}
