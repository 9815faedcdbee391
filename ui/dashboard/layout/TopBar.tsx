import { ChevronDown, Lock, Plus } from 'lucide-preact';
import { avatarInitials, firstName, partOfDay } from './greeting';

interface TopBarProps {
  email: string;
  /** The local hour at this display, for the greeting. */
  hour: number;
  onWorkspace: () => void;
  onAdd: () => void;
}

export function TopBar({ email, hour, onWorkspace, onAdd }: TopBarProps) {
  const initials = avatarInitials(email);
  return (
    <header class="topbar">
      <div class="dashboard-greeting">
        {/* The name starts with the initials shown, so a voice command that says them finds it. */}
        <button
          type="button"
          class="avatar self"
          aria-label={`${initials} Your workspace`.trim()}
          onClick={onWorkspace}
        >
          {initials}
        </button>
        <div>
          <p class="greeting-label">YOUR EVERYDAY PEACE OF MIND</p>
          <p class="greeting-line">
            Good {partOfDay(hour)}, {firstName(email)}.
          </p>
        </div>
      </div>
      <div class="top-actions">
        <button type="button" class="workspace-select" onClick={onWorkspace}>
          <Lock size={14} aria-hidden="true" />
          My personal vault
          <ChevronDown size={14} aria-hidden="true" />
        </button>
        <button type="button" class="header-add" aria-label="Add account" onClick={onAdd}>
          <Plus size={17} aria-hidden="true" />
        </button>
      </div>
    </header>
  );
}
