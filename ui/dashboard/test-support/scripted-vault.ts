import { vi } from 'vitest';
import {
  type Session,
  ServiceError,
  type VaultAccount,
  type VaultRequestOptions,
} from '../../service';
import {
  type DashboardDependencies,
  createDashboardController,
} from '../controller/dashboard-controller';

export interface PendingCall {
  readonly path: string;
  readonly options: VaultRequestOptions;
  readonly session: Session | null;
  resolve(answer: unknown): void;
  reject(error: unknown): void;
}

/**
 * The request function handed to the controller: every call waits until the
 * test answers it, so the order in which answers arrive is the test's to pick.
 */
export function scriptedVault() {
  const calls: PendingCall[] = [];
  const call = vi.fn(
    (path: string, options: VaultRequestOptions, session: Session | null) =>
      new Promise<unknown>((resolve, reject) => {
        calls.push({ path, options, session, resolve, reject });
      }),
  );
  const open = (path: string) => calls.filter((pending) => pending.path === path);
  return {
    call,
    calls,
    paths: () => calls.map((pending) => pending.path),
    /** Answers an open call to the path: the oldest, or the one at `index` among the open ones. */
    answer(path: string, answer: unknown, index = 0) {
      const pending = open(path)[index];
      if (!pending) throw new Error(`no call to ${path}`);
      calls.splice(calls.indexOf(pending), 1);
      pending.resolve(answer);
    },
    fail(path: string, error: unknown, index = 0) {
      const pending = open(path)[index];
      if (!pending) throw new Error(`no call to ${path}`);
      calls.splice(calls.indexOf(pending), 1);
      pending.reject(error);
    },
  };
}

export const session: Session = {
  uid: 'u1',
  email: 'ana_maria.lopez@example.com',
  emailVerified: true,
};

export function account(fields: Partial<VaultAccount> & { id: string }): VaultAccount {
  return {
    name: `Service ${fields.id}`,
    login: `${fields.id}@example.com`,
    category: 'Work',
    members: [],
    shared: false,
    code: '123456',
    expiresAt: Date.now() + 20_000,
    hasCredentials: false,
    canViewCredentials: false,
    credentialsRequested: false,
    ...fields,
  };
}

export const refused = () => new ServiceError('Sign in again to continue.', 401);

/** Lets every settled promise run its continuations. */
export const settle = () => vi.advanceTimersByTimeAsync(0);

export function controllerWith(overrides: Partial<DashboardDependencies> = {}) {
  const vault = scriptedVault();
  const deps = {
    initialSession: session,
    onExit: vi.fn(),
    callVaultService: vault.call,
    signOutIdentity: vi.fn(() => Promise.resolve()),
    hasPasswordProvider: vi.fn(() => true),
    reauthenticateWithPassword: vi.fn<(password: string | undefined) => Promise<void>>(() =>
      Promise.resolve(),
    ),
    copyText: vi.fn(() => Promise.resolve()),
    saveTextFile: vi.fn(() => Promise.resolve<string | null>('saved.json')),
    notifyCredentialRequest: vi.fn(() => Promise.resolve<unknown>('dismissed')),
    focusTarget: new EventTarget(),
    ...overrides,
  };
  const controller = createDashboardController(deps);
  return { controller, vault, deps };
}

/** Answers the newest load of accounts and events with these lists. */
export async function answerLoad(
  vault: ReturnType<typeof scriptedVault>,
  accounts: VaultAccount[],
  events: unknown[] = [],
) {
  vault.answer('/accounts?includeCodes=true', accounts);
  vault.answer('/events', events);
  await settle();
}
