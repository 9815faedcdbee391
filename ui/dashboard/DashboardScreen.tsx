import { useEffect, useLayoutEffect, useRef } from 'preact/hooks';
import type { DashboardController } from './controller/dashboard-controller';
import { dialogAccount, pendingRequestCount } from './controller/dashboard-state';
import { useStore } from './controller/store';
import { ControllerContext } from './controller-context';
import { DialogBody } from './DialogBody';
import { DialogFrame } from './layout/DialogFrame';
import { dialogHeading } from './layout/dialog-kinds';
import { Dock } from './layout/Dock';
import { NoticeLine } from './layout/NoticeLine';
import { PageHeading } from './layout/PageHeading';
import { TopBar } from './layout/TopBar';
import { useDashboardKeys } from './layout/use-dashboard-keys';
import { VaultErrorBar } from './layout/VaultErrorBar';
import { Rail } from './rail/Rail';
import { SectionContent } from './SectionContent';
import { OnScreenContext, useOnScreenWatcher } from './on-screen';

/**
 * The dashboard's screen over one controller: it starts the controller when
 * it appears and stops it when it goes, and draws the state. The clock is not
 * read here, so the once-a-second tick never redraws this tree.
 */
export function DashboardScreen({ controller }: { controller: DashboardController }) {
  const state = useStore(controller.state, (value) => value);
  const bodyRef = useRef<HTMLDivElement>(null);
  const watchOnScreen = useOnScreenWatcher(bodyRef);

  useEffect(() => {
    controller.start();
    return controller.stop;
  }, [controller]);
  useDashboardKeys(controller);
  useLayoutEffect(() => {
    if (bodyRef.current) bodyRef.current.scrollTop = 0;
  }, [state.section, state.credentialsAccountId]);

  const email = state.session?.email ?? '';
  const addAccount = () => controller.openDialog('add');
  const openWorkspace = () => controller.openDialog('workspace');
  const account = dialogAccount(state);
  const heading = state.dialog && dialogHeading(state.dialog, account);

  return (
    <ControllerContext.Provider value={controller}>
      <OnScreenContext.Provider value={watchOnScreen}>
        <div class="app-shell">
          <Dock
            section={state.section}
            pendingRequests={pendingRequestCount(state.accounts)}
            onSelect={controller.selectSection}
            onAdd={addAccount}
            onSignOut={() => void controller.signOut()}
          />
          <div class="main-shell">
            <TopBar
              email={email}
              hour={new Date(controller.now()).getHours()}
              onWorkspace={openWorkspace}
              onAdd={addAccount}
            />
            <div class="dashboard-body" ref={bodyRef}>
              <main>
                <PageHeading section={state.section} onAdd={addAccount} />
                <VaultErrorBar
                  message={state.accountsError}
                  loading={state.loading}
                  onRetry={() => void controller.refresh()}
                />
                <SectionContent state={state} controller={controller} />
              </main>
              <Rail state={state} controller={controller} />
            </div>
          </div>
          {state.dialog && heading && (
            <DialogFrame dialog={state.dialog} heading={heading} onClose={controller.closeDialog}>
              <DialogBody
                kind={heading.kind}
                dialog={state.dialog}
                accounts={state.accounts}
                account={account}
                dialogError={state.dialogError}
                email={email}
                busy={state.busy}
              />
            </DialogFrame>
          )}
          <NoticeLine notice={state.notice} />
        </div>
      </OnScreenContext.Provider>
    </ControllerContext.Provider>
  );
}
