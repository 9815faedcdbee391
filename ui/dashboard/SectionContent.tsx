import { AccountsOverview } from './accounts/AccountsOverview';
import { ActivitySection } from './activity/ActivitySection';
import type { DashboardController } from './controller/dashboard-controller';
import type { DashboardState } from './controller/dashboard-state';
import { CredentialsSection } from './credentials/CredentialsSection';
import { SettingsSection } from './settings/SettingsSection';
import { SharedAccessSection } from './sharing/SharedAccessSection';

interface SectionContentProps {
  readonly state: DashboardState;
  readonly controller: DashboardController;
}

/** What the current section shows below the page heading and the error bar. */
export function SectionContent({ state, controller }: SectionContentProps) {
  const email = state.session?.email ?? '';
  const openSharing = (id: string) => controller.openDialog({ type: 'share', id });
  return (
    <>
      {state.section === 'Manage credentials' && (
        <CredentialsSection
          accounts={state.accounts}
          accountId={state.credentialsAccountId}
          onSelect={controller.selectCredentialsAccount}
          loading={state.loading}
          error={state.accountsError}
          api={controller.api}
          refresh={controller.refresh}
          notify={controller.notify}
          openSharing={openSharing}
          goToAccounts={() => controller.selectSection('Accounts')}
        />
      )}
      {state.section === 'Shared access' && (
        <SharedAccessSection accounts={state.accounts} openSharing={openSharing} />
      )}
      {state.section === 'Activity log' && (
        <ActivitySection
          events={state.events}
          eventsError={state.eventsError}
          onRetry={() => void controller.refresh()}
        />
      )}
      {state.section === 'Settings' && (
        <SettingsSection
          email={email}
          hideCodes={state.hideCodes}
          onHideCodes={controller.setHideCodes}
          switchAccount={() => void controller.switchAccount()}
          signOut={() => void controller.signOut()}
          openDeleteAccount={() => controller.openDialog('deleteAccount')}
          openImport={() => controller.openDialog({ type: 'import' })}
          openExport={() => controller.openDialog('export')}
        />
      )}
      {state.section === 'Accounts' && (
        <AccountsOverview
          accounts={state.accounts}
          tab={state.tab}
          search={state.search}
          hideCodes={state.hideCodes}
          copiedId={state.copiedId}
        />
      )}
    </>
  );
}
