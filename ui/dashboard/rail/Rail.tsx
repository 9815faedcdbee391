import type { DashboardController } from '../controller/dashboard-controller';
import type { DashboardState } from '../controller/dashboard-state';
import { RailActivity } from '../activity/RailActivity';
import { PeoplePanel } from '../sharing/PeoplePanel';
import { RailHelp } from './RailHelp';
import { VaultFeatureCard } from './VaultFeatureCard';

interface RailProps {
  readonly state: DashboardState;
  readonly controller: DashboardController;
}

/** The column beside every section: people, privacy, latest activity and help. */
export function Rail({ state, controller }: RailProps) {
  return (
    <aside class="dashboard-rail" aria-label="Vault overview">
      <PeoplePanel
        accounts={state.accounts}
        showSharedAccess={() => controller.selectSection('Shared access')}
      />
      <VaultFeatureCard openSecurity={() => controller.openDialog('security')} />
      <RailActivity
        events={state.events}
        showActivity={() => controller.selectSection('Activity log')}
      />
      <RailHelp openHelp={() => controller.openDialog('help')} />
    </aside>
  );
}
