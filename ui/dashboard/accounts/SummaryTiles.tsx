import { LayoutGrid, ShieldCheck, Users } from 'lucide-preact';
import type { VaultAccount } from '../../service';
import { isShared } from './visible-accounts';

/** Counts over the whole vault, whatever the tabs and search let through. */
export function SummaryTiles({ accounts }: { accounts: readonly VaultAccount[] }) {
  return (
    <div class="stats">
      <div class="stat">
        <span class="stat-icon lavender">
          <LayoutGrid size={18} aria-hidden="true" />
        </span>
        <p class="stat-label">Total accounts</p>
        <p class="stat-value">{accounts.length}</p>
        <p class="stat-note">All in one safe place</p>
      </div>
      <div class="stat">
        <span class="stat-icon blue">
          <Users size={18} aria-hidden="true" />
        </span>
        <p class="stat-label">Shared accounts</p>
        <p class="stat-value">{accounts.filter(isShared).length}</p>
        <p class="stat-note">Better, together</p>
      </div>
      <div class="stat">
        <span class="stat-icon mint">
          <ShieldCheck size={18} aria-hidden="true" />
        </span>
        <p class="stat-label">Vault status</p>
        <p class="stat-value status-value">Protected</p>
        <p class="stat-note">
          <span class="status-dot" />
          Keys encrypted at rest
        </p>
      </div>
    </div>
  );
}
