import { ArrowRight, Lock, Plus, ShieldCheck, Users } from 'lucide-preact';
import type { DashboardState } from '../controller/dashboard-state';
import { useController } from '../controller-context';
import { AccountCard } from './AccountCard';
import { AccountToolbar } from './AccountToolbar';
import { SummaryTiles } from './SummaryTiles';
import { visibleAccounts } from './visible-accounts';

type OverviewState = Pick<DashboardState, 'accounts' | 'tab' | 'search' | 'hideCodes' | 'copiedId'>;

/** The "Accounts" section: tiles, tabs and search, the cards with their codes, banner and footer. */
export function AccountsOverview({ accounts, tab, search, hideCodes, copiedId }: OverviewState) {
  const { setTab, setSearch, openDialog, selectSection } = useController();
  const visible = visibleAccounts(accounts, tab, search);
  return (
    <div class="accounts-overview">
      <SummaryTiles accounts={accounts} />
      <section class="account-section">
        <AccountToolbar
          tab={tab}
          search={search}
          total={accounts.length}
          onTab={setTab}
          onSearch={setSearch}
        />
        <div class="section-label">
          <span>
            {tab === 'All accounts' ? 'ALL ACCOUNTS' : tab.toUpperCase()}{' '}
            <strong>{visible.length}</strong>
          </span>
          <span class="live-note">
            <span class="live-dot" />
            Codes refresh every 30s
          </span>
        </div>
        <div class="account-grid">
          {visible.map((account, position) => (
            <AccountCard
              key={account.id}
              account={account}
              position={position}
              masked={hideCodes}
              copied={copiedId === account.id}
            />
          ))}
          <button type="button" class="add-card" onClick={() => openDialog('add')}>
            <Plus size={20} aria-hidden="true" />
            <strong>Add a new account</strong>
            <span>Keep your next login a little safer</span>
          </button>
        </div>
        {visible.length === 0 && (
          <p class="empty-note">
            {accounts.length > 0
              ? 'No accounts match your search. Try a different name.'
              : 'Your vault is ready. Add your first authenticator account to get started.'}
          </p>
        )}
      </section>
      <section class="team-banner">
        <div class="banner-art" aria-hidden="true">
          <ShieldCheck size={46} />
          <Users size={18} class="banner-people" />
        </div>
        <div class="banner-text">
          <h2>Shared work. Secure access.</h2>
          <p>Let your team get the codes they need, without sharing the keys.</p>
        </div>
        <button
          type="button"
          class="button secondary"
          onClick={() => selectSection('Shared access')}
        >
          Manage shared access
          <ArrowRight size={15} aria-hidden="true" />
        </button>
      </section>
      <footer class="accounts-footer">
        <span>
          <Lock size={12} aria-hidden="true" />
          Authenticator keys are encrypted. Access is checked for every code.
        </span>
        <span class="footer-closing">Made for peace of mind.</span>
      </footer>
    </div>
  );
}
