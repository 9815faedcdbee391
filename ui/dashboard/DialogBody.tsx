import { AddAuthenticatorDialog } from '../enrolment';
import type { VaultAccount } from '../service';
import { ManageDialog } from './accounts/ManageDialog';
import { RemoveDialog } from './accounts/RemoveDialog';
import { useController } from './controller-context';
import type { DialogKind } from './layout/dialog-kinds';
import { DeleteAccountDialog } from './settings/DeleteAccountDialog';
import { ShareDialog } from './sharing/ShareDialog';
import { HelpDialog } from './workspace/HelpDialog';
import { SecurityDialog } from './workspace/SecurityDialog';
import { WorkspaceDialog } from './workspace/WorkspaceDialog';

interface DialogBodyProps {
  kind: DialogKind;
  account: VaultAccount | undefined;
  dialogError: string;
  email: string;
  busy: boolean;
}

/** The body of the open dialog. */
export function DialogBody({ kind, account, dialogError, email, busy }: DialogBodyProps) {
  const { addAuthenticator } = useController();
  switch (kind) {
    case 'add':
      return <AddAuthenticatorDialog onSave={addAuthenticator} />;
    case 'manage':
      return <ManageDialog account={account} />;
    case 'delete':
      return <RemoveDialog account={account} dialogError={dialogError} />;
    case 'share':
      return <ShareDialog account={account} />;
    case 'deleteAccount':
      return <DeleteAccountDialog email={email} busy={busy} dialogError={dialogError} />;
    case 'help':
      return <HelpDialog />;
    case 'security':
      return <SecurityDialog />;
    case 'workspace':
      return <WorkspaceDialog email={email} />;
    default:
      return null;
  }
}
