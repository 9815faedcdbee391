import { AddAuthenticatorDialog } from '../enrolment';
import type { VaultAccount } from '../service';
import { ManageDialog } from './accounts/ManageDialog';
import { RemoveDialog } from './accounts/RemoveDialog';
import { useController } from './controller-context';
import type { DialogKind } from './layout/dialog-kinds';
import { ShareDialog } from './sharing/ShareDialog';
import { WorkspaceDialog } from './workspace/WorkspaceDialog';

interface DialogBodyProps {
  kind: DialogKind;
  account: VaultAccount | undefined;
  dialogError: string;
  email: string;
}

/** The body of the open dialog. Kinds whose bodies come later show their frame alone. */
export function DialogBody({ kind, account, dialogError, email }: DialogBodyProps) {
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
    case 'workspace':
      return <WorkspaceDialog email={email} />;
    default:
      return null;
  }
}
