import type { ActivityEvent, Session, VaultAccount } from '../../service';

export const sectionNames = [
  'Accounts',
  'Manage credentials',
  'Shared access',
  'Activity log',
  'Settings',
] as const;
export type SectionName = (typeof sectionNames)[number];

export const accountTabs = ['All accounts', 'Work', 'Personal', 'Shared'] as const;
export type AccountTab = (typeof accountTabs)[number];

/** Dialogs about one account carry its id; the others are named by their kind. */
export type AccountDialog = { readonly type: 'share' | 'manage' | 'delete'; readonly id: string };
/** The import, with the transfer code that the add dialog read when it came from there. */
export type ImportDialogValue = { readonly type: 'import'; readonly transferUri?: string };
export type DialogValue =
  | 'add'
  | 'deleteAccount'
  | 'export'
  | 'help'
  | 'security'
  | 'shortcuts'
  | 'workspace'
  | AccountDialog
  | ImportDialogValue;

/** Everything the dashboard shows except the clock, which ticks in a store of its own. */
export interface DashboardState {
  readonly session: Session | null;
  readonly accounts: readonly VaultAccount[];
  readonly events: readonly ActivityEvent[];
  readonly section: SectionName;
  readonly tab: AccountTab;
  readonly search: string;
  readonly dialog: DialogValue | null;
  readonly notice: string;
  readonly copiedId: string;
  readonly busy: boolean;
  readonly dialogError: string;
  readonly hideCodes: boolean;
  readonly credentialsAccountId: string | null;
  readonly loading: boolean;
  readonly accountsError: string;
  readonly eventsError: string;
}

export function initialDashboardState(session: Session): DashboardState {
  return {
    session,
    accounts: [],
    events: [],
    section: 'Accounts',
    tab: 'All accounts',
    search: '',
    dialog: null,
    notice: '',
    copiedId: '',
    busy: false,
    dialogError: '',
    hideCodes: false,
    credentialsAccountId: null,
    loading: true,
    accountsError: '',
    eventsError: '',
  };
}

/** The account a dialog is about, looked up afresh: none once it has left the list. */
export function dialogAccount(state: DashboardState): VaultAccount | undefined {
  const { dialog } = state;
  if (dialog === null || typeof dialog === 'string' || dialog.type === 'import') return undefined;
  return state.accounts.find((account) => account.id === dialog.id);
}

/** Credential requests waiting on the user's own accounts; shared accounts are not theirs to decide. */
export function pendingRequestCount(accounts: readonly VaultAccount[]): number {
  return accounts
    .filter((account) => !account.shared)
    .reduce((sum, account) => sum + (account.credentialRequests?.length ?? 0), 0);
}

/** Everyone the user's accounts are shared with, each once, in the order they first appear. */
export function sharedPeople(accounts: readonly VaultAccount[]): string[] {
  return [...new Set(accounts.flatMap((account) => account.members))];
}
