import { LogOut, Plus } from 'lucide-preact';
import { BrandLockup } from '../../style';
import type { SectionName } from '../controller/dashboard-state';
import { sectionViews } from './sections';

interface DockProps {
  section: SectionName;
  pendingRequests: number;
  onSelect: (section: SectionName) => void;
  onAdd: () => void;
  onSignOut: () => void;
}

/** The navigation dock: the five sections with "Add account" among them, then the way out. */
export function Dock({ section, pendingRequests, onSelect, onAdd, onSignOut }: DockProps) {
  const onBrand = (event: MouseEvent) => {
    event.preventDefault();
    onSelect('Accounts');
  };
  const buttons = sectionViews.map(({ name, dockLabel, Icon }) => (
    <button
      key={name}
      type="button"
      class={name === section ? 'active' : undefined}
      // Where the shown label is the whole name, the name comes from the content, so it
      // also holds the request count shown beside it; a label would leave the count out.
      aria-label={dockLabel === name ? undefined : name}
      aria-current={name === section ? 'page' : undefined}
      onClick={() => onSelect(name)}
    >
      <Icon size={19} aria-hidden="true" />
      <span>{dockLabel}</span>
      {name === 'Shared access' && pendingRequests > 0 && (
        <span class="request-count" aria-label={`${pendingRequests} pending credential requests`}>
          {pendingRequests}
        </span>
      )}
    </button>
  ));
  // "Add account" sits after the first three sections, before "Activity log".
  buttons.splice(
    3,
    0,
    <button key="add" type="button" class="dock-add" aria-label="Add account" onClick={onAdd}>
      <Plus size={19} aria-hidden="true" />
      <span>Add account</span>
    </button>,
  );
  return (
    <nav class="dashboard-dock" aria-label="App navigation">
      <a class="dock-brand" href="#" aria-label="Mossgate accounts" onClick={onBrand}>
        <BrandLockup />
      </a>
      <div class="dock-links">
        {buttons}
        <button type="button" onClick={onSignOut}>
          <LogOut size={19} aria-hidden="true" />
          <span>Sign out</span>
        </button>
      </div>
    </nav>
  );
}
