import {
  FileDown,
  FileInput,
  Keyboard,
  KeyRound,
  type LucideIcon,
  Trash,
  Users,
} from 'lucide-preact';
import type { VaultAccount } from '../../service';
import type { DialogValue } from '../controller/dashboard-state';

export type DialogKind =
  | 'add'
  | 'import'
  | 'export'
  | 'share'
  | 'delete'
  | 'deleteAccount'
  | 'manage'
  | 'security'
  | 'help'
  | 'shortcuts'
  | 'workspace';

export interface DialogHeading {
  readonly kind: DialogKind;
  readonly title: string;
  readonly Icon: LucideIcon;
}

/**
 * Title and symbol of the open dialog. The kinds are tried in a fixed order and
 * anything unclaimed is the workspace, so a stray value still shows a way out.
 * An account that has left the list gets a title without its name.
 */
export function dialogHeading(
  dialog: DialogValue,
  account: VaultAccount | undefined,
): DialogHeading {
  const type = typeof dialog === 'string' ? dialog : dialog.type;
  switch (type) {
    case 'add':
      return { kind: 'add', title: 'Add an authenticator.', Icon: KeyRound };
    case 'import':
      return { kind: 'import', title: 'Import accounts.', Icon: FileInput };
    case 'export':
      return { kind: 'export', title: 'Export your accounts.', Icon: FileDown };
    case 'share':
      return {
        kind: 'share',
        title: account ? `Share ${account.name} access` : 'Share access',
        Icon: Users,
      };
    case 'delete':
      return { kind: 'delete', title: 'Remove account?', Icon: Users };
    case 'deleteAccount':
      return { kind: 'deleteAccount', title: 'Delete your account?', Icon: Trash };
    case 'manage':
      return {
        kind: 'manage',
        title: account ? `${account.name} account` : 'Account unavailable',
        Icon: Users,
      };
    case 'security':
      return { kind: 'security', title: 'Built around your trust.', Icon: Users };
    case 'help':
      return { kind: 'help', title: 'Your access, together.', Icon: Users };
    case 'shortcuts':
      return { kind: 'shortcuts', title: 'Keyboard shortcuts', Icon: Keyboard };
    default:
      return { kind: 'workspace', title: 'Your workspace', Icon: Users };
  }
}
