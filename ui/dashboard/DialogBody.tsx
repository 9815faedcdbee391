import { AddAuthenticatorDialog, ImportDialog } from '../enrolment';
import type { VaultAccount } from '../service';
import type { DialogValue } from './controller/dashboard-state';
import { ManageDialog } from './accounts/ManageDialog';
import { RemoveDialog } from './accounts/RemoveDialog';
import { useController } from './controller-context';
import type { DialogKind } from './layout/dialog-kinds';
import { DeleteAccountDialog } from './settings/DeleteAccountDialog';
import { ExportDialog } from './settings/ExportDialog';
import { ShortcutsDialog } from './layout/ShortcutsDialog';
import { ShareDialog } from './sharing/ShareDialog';
import { HelpDialog } from './workspace/HelpDialog';
import { SecurityDialog } from './workspace/SecurityDialog';
import { WorkspaceDialog } from './workspace/WorkspaceDialog';

interface DialogBodyProps {
  kind: DialogKind;
  dialog: DialogValue;
  accounts: readonly VaultAccount[];
  account: VaultAccount | undefined;
  dialogError: string;
  email: string;
  busy: boolean;
}

/** The body of the open dialog. */
export function DialogBody(props: DialogBodyProps) {
  const { kind, dialog, accounts, account, dialogError, email, busy } = props;
  const controller = useController();
  switch (kind) {
    case 'add':
      return (
        <AddAuthenticatorDialog
          onSave={controller.addAuthenticator}
          onImport={(transferUri) =>
            controller.openDialog({ type: 'import', ...(transferUri ? { transferUri } : {}) })
          }
        />
      );
    case 'import':
      return (
        <ImportDialog
          known={accounts}
          send={controller.importAccounts}
          onImported={() => void controller.refresh()}
          onDone={controller.closeDialog}
          {...(typeof dialog === 'object' && dialog.type === 'import' && dialog.transferUri
            ? { transferUri: dialog.transferUri }
            : {})}
        />
      );
    case 'export':
      return <ExportDialog />;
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
    case 'shortcuts':
      return <ShortcutsDialog />;
    case 'workspace':
      return <WorkspaceDialog email={email} />;
    default:
      return null;
  }
}
