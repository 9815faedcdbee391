import { useState } from 'preact/hooks';
import { copyText, notifyCredentialRequest, saveTextFile } from '../host';
import {
  type Session,
  callVaultService,
  hasPasswordProvider,
  reauthenticateWithPassword,
  signOutIdentity,
} from '../service';
import { createDashboardController } from './controller/dashboard-controller';
import { DashboardScreen } from './DashboardScreen';
import { forgettingCopies } from './settings/clear-copies-setting';

export interface DashboardProps {
  initialSession: Session;
  onExit: () => void;
}

/** The signed-in workspace, wired to the real vault service, identity session and clipboard. */
export function Dashboard({ initialSession, onExit }: DashboardProps) {
  const [controller] = useState(() =>
    createDashboardController({
      initialSession,
      onExit,
      callVaultService,
      signOutIdentity,
      hasPasswordProvider,
      reauthenticateWithPassword,
      copyText: forgettingCopies(copyText),
      saveTextFile,
      notifyCredentialRequest,
    }),
  );
  return <DashboardScreen controller={controller} />;
}
