import type { AuthenticatorDraft, BackupAccount, ImportDraft } from '../../enrolment';
import {
  type Session,
  type VaultAccount,
  type VaultRequestOptions,
  isSessionLoss,
  loadVaultSnapshot,
} from '../../service';
import { type CodeClock, copyableNextCode, currentCode, secondsLeftAt } from './code-clock';
import { createCredentialRequestAlerts } from './credential-request-alerts';
import {
  type DashboardState,
  type DialogValue,
  type SectionName,
  initialDashboardState,
} from './dashboard-state';
import { failureMessage } from './failure-message';
import { type Store, createStore } from './store';

export type VaultCall = (
  path: string,
  options: VaultRequestOptions,
  session: Session | null,
) => Promise<unknown>;

/** Timers as the browser offers them; tests hand in fakes. */
export interface DashboardTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

/** What the controller needs from the world; every edge is handed in so tests can pin it. */
export interface DashboardDependencies {
  readonly initialSession: Session;
  readonly onExit: () => void;
  readonly callVaultService: VaultCall;
  readonly signOutIdentity: () => Promise<void>;
  /** Whether the signed-in identity has a password, so deletion must ask for it again. */
  readonly hasPasswordProvider: () => boolean;
  readonly reauthenticateWithPassword: (password: string | undefined) => Promise<void>;
  readonly copyText: (text: string) => Promise<void>;
  /** The desktop's save dialog: the chosen file's name, or null when cancelled. */
  readonly saveTextFile: (suggestedName: string, text: string) => Promise<string | null>;
  /** The desktop notification of a credential request; "activated" when it was clicked. */
  readonly notifyCredentialRequest: (member: string, account: string) => Promise<unknown>;
  readonly now?: () => number;
  readonly timers?: DashboardTimers;
  /** Where the window's focus event arrives. */
  readonly focusTarget?: EventTarget;
  /** Whether the page is hidden (a minimised window), with its visibilitychange event. */
  readonly visibility?: EventTarget & { readonly hidden: boolean };
  /** Whether the window has the focus. */
  readonly hasFocus?: () => boolean;
}

const browserTimers: DashboardTimers = {
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as number),
  setInterval: (run, ms) => globalThis.setInterval(run, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as number),
};

const noticeMs = 3500;
const copyMarkMs = 1800;
const tickMs = 1000;
/** The vault cycle: codes change every 30 seconds, and a reload follows each change. */
const cycleMs = 30_000;

export const notices = {
  expired: 'This code expired. Wait for the next code.',
  copied: 'Code copied',
  nextCopied: 'Next code copied',
  copyFailed: 'Could not copy. You can select the code manually.',
  removed: 'Account removed',
  added: 'Authenticator added to your vault',
} as const;

export type DashboardController = ReturnType<typeof createDashboardController>;

/**
 * The signed-in workspace's state and operations, free of any view: the
 * 30-second code cycle, reloads with their staleness checks, copying codes,
 * the notice line, dialogs and sections, and the three roads out.
 */
export function createDashboardController(deps: DashboardDependencies) {
  const now = deps.now ?? (() => Date.now());
  const timers = deps.timers ?? browserTimers;
  const focusTarget = deps.focusTarget ?? window;
  const visibility = deps.visibility ?? document;

  const state: Store<DashboardState> = createStore(initialDashboardState(deps.initialSession));
  const clock: Store<CodeClock> = createStore(clockAt(now()));
  // The session of the latest state; every staleness check compares against it.
  let currentSession: Session | null = deps.initialSession;
  let refreshGeneration = 0;
  let noticeTimer: unknown;
  let ticker: unknown;
  let hiddenReloads: unknown;
  let stopped = false;
  let exited = false;
  let leaving: Promise<void> | undefined;
  const requestAlerts = createCredentialRequestAlerts({
    hasFocus: deps.hasFocus ?? (() => document.hasFocus()),
    notify: deps.notifyCredentialRequest,
    onActivated: () => selectSection('Shared access'),
  });

  function clockAt(time: number): CodeClock {
    return { now: time, secondsLeft: secondsLeftAt(time) };
  }

  function update(patch: Partial<DashboardState>) {
    if (stopped) return;
    const previous = state.get();
    const changed = (Object.keys(patch) as (keyof DashboardState)[]).some(
      (key) => !Object.is(patch[key], previous[key]),
    );
    if (changed) state.set({ ...previous, ...patch });
  }

  function exit() {
    if (exited) return;
    exited = true;
    deps.onExit();
  }

  /** One vault request; a refused token for the current session ends the dashboard, once. */
  async function api(path: string, options: VaultRequestOptions = {}): Promise<unknown> {
    const session = state.get().session;
    try {
      return await deps.callVaultService(path, options, session);
    } catch (error) {
      if (
        !stopped &&
        isSessionLoss(error) &&
        session !== null &&
        !path.startsWith('/auth/') &&
        session === currentSession
      ) {
        currentSession = null;
        update({ accounts: [], session: null });
        exit();
      }
      throw error;
    }
  }

  /** Loads accounts and events; only the latest reload of the same session may change the state. */
  async function refresh(): Promise<void> {
    const generation = ++refreshGeneration;
    const startedWith = currentSession;
    const isCurrent = () =>
      !stopped && currentSession === startedWith && refreshGeneration === generation;
    update({ loading: true });
    await loadVaultSnapshot(api, {
      onAccounts(outcome) {
        if (!isCurrent()) return;
        if (outcome.status === 'fulfilled') {
          update({ accounts: outcome.value, accountsError: '', loading: false });
          requestAlerts.loaded(outcome.value);
        } else {
          const accountsError = failureMessage(outcome.reason, 'Unable to load accounts.');
          update({ accountsError, loading: false });
        }
      },
      onEvents(outcome) {
        if (!isCurrent()) return;
        if (outcome.status === 'fulfilled') {
          update({ events: outcome.value, eventsError: '' });
        } else {
          update({ eventsError: failureMessage(outcome.reason, 'Unable to load activity.') });
        }
      },
    });
    if (isCurrent()) update({ loading: false });
  }

  function notify(text: string) {
    if (text === state.get().notice) return;
    timers.clearTimeout(noticeTimer);
    noticeTimer = undefined;
    update({ notice: text });
    if (text) {
      noticeTimer = timers.setTimeout(() => {
        noticeTimer = undefined;
        update({ notice: '' });
      }, noticeMs);
    }
  }

  /**
   * Copies the account's code valid now, or with `which` "next" the code of
   * the window after it. Only the current code marks the card's copy button,
   * which stands beside that code.
   */
  async function copyCode(
    account: VaultAccount,
    which: 'current' | 'next' = 'current',
  ): Promise<void> {
    const code = which === 'next' ? copyableNextCode(account, now()) : currentCode(account, now());
    // A missing code counts as expired too: there is nothing sound to write.
    if (!code) {
      notify(notices.expired);
      return;
    }
    try {
      await deps.copyText(code);
      if (which === 'current') {
        update({ copiedId: account.id });
        // Each copy clears the mark on its own clock, whichever account holds it by then.
        timers.setTimeout(() => update({ copiedId: '' }), copyMarkMs);
      }
      await api(`/accounts/${encodeURIComponent(account.id)}/copied`, { method: 'POST' });
      notify(which === 'next' ? notices.nextCopied : notices.copied);
    } catch {
      notify(notices.copyFailed);
    }
  }

  async function removeAccount(id: string): Promise<void> {
    try {
      await api(`/accounts/${encodeURIComponent(id)}`, { method: 'DELETE' });
    } catch (error) {
      update({ dialogError: failureMessage(error) });
      return;
    }
    await refresh();
    closeDialog();
    notify(notices.removed);
  }

  /** Stores a new authenticator; a refusal goes back to the add dialog, which shows it. */
  async function addAuthenticator(draft: AuthenticatorDraft): Promise<void> {
    await api('/accounts', { method: 'POST', body: JSON.stringify(draft) });
    await refresh();
    closeDialog();
    notify(notices.added);
  }

  /**
   * Deletes the whole account: the password again when there is one, then the
   * vault's data and sign-in, then out. The request goes straight to the
   * request layer, so a refusal stays in the dialog instead of taking the
   * session-loss road; the request layer still signs out on a 401.
   */
  async function deleteAccount(password: string | undefined): Promise<void> {
    if (state.get().busy) return;
    update({ busy: true, dialogError: '' });
    try {
      if (deps.hasPasswordProvider()) await deps.reauthenticateWithPassword(password);
      await deps.callVaultService('/auth/account', { method: 'DELETE' }, state.get().session);
      await deps.signOutIdentity();
      exit();
    } catch (error) {
      update({ dialogError: failureMessage(error) });
    } finally {
      update({ busy: false });
    }
  }

  /** Sends one part of an import; the dialog splits, retries and counts. */
  async function importAccounts(
    drafts: readonly ImportDraft[],
    source: string,
    idempotencyKey: string,
  ): Promise<number> {
    const answer = await api('/accounts/import', {
      method: 'POST',
      body: JSON.stringify({ source, accounts: drafts }),
      idempotencyKey,
    });
    const imported = (answer as { imported?: unknown } | null)?.imported;
    return typeof imported === 'number' ? imported : drafts.length;
  }

  /**
   * The user's own accounts with their keys and login details. The vault
   * hands them only to a recent sign-in, so the password is asked again when
   * there is one; like deletion, the request goes straight to the request
   * layer so that a refusal stays in the dialog.
   */
  async function exportAccounts(password: string | undefined): Promise<BackupAccount[]> {
    if (deps.hasPasswordProvider()) await deps.reauthenticateWithPassword(password);
    const answer = await deps.callVaultService(
      '/export',
      { method: 'POST', body: '{}' },
      state.get().session,
    );
    const list = (answer as { accounts?: unknown } | null)?.accounts;
    return Array.isArray(list) ? (list as BackupAccount[]) : [];
  }

  function selectSection(section: SectionName) {
    update({ credentialsAccountId: null, section });
  }

  function openDialog(dialog: DialogValue) {
    update({ dialogError: '', dialog });
  }

  function closeDialog() {
    update({ dialog: null });
  }

  /** Leaving runs once: a second press while the first is on its way is ignored. */
  function leave(steps: () => Promise<void>): Promise<void> {
    leaving ??= steps().then(exit);
    return leaving;
  }

  function signOut(): Promise<void> {
    return leave(async () => {
      await api('/auth/logout', { method: 'POST' }).catch(() => undefined);
      await deps.signOutIdentity().catch(() => undefined);
    });
  }

  function switchAccount(): Promise<void> {
    return leave(() => deps.signOutIdentity().catch(() => undefined));
  }

  function tick() {
    const previous = clock.get().secondsLeft;
    clock.set(clockAt(now()));
    // The value starts the reload, not elapsed time: a late tick that skips 30 starts none.
    if (clock.get().secondsLeft === 30 && previous !== 30) reloadWhileSignedIn();
  }

  function reloadWhileSignedIn() {
    if (state.get().session) void refresh();
  }

  function startTicking() {
    if (ticker === undefined) ticker = timers.setInterval(tick, tickMs);
  }

  function stopTicking() {
    timers.clearInterval(ticker);
    ticker = undefined;
  }

  /**
   * A hidden window shows nothing, so its clock stops; it still reloads once a
   * cycle, because a credential request that arrives while it is minimised must
   * still be announced. Shown again it catches up at once and reloads, since
   * the codes it holds may have expired.
   */
  function followVisibility() {
    if (visibility.hidden) {
      stopTicking();
      hiddenReloads ??= timers.setInterval(reloadWhileSignedIn, cycleMs);
      return;
    }
    stopHiddenReloads();
    if (ticker !== undefined) return;
    clock.set(clockAt(now()));
    startTicking();
    reloadWhileSignedIn();
  }

  function stopHiddenReloads() {
    timers.clearInterval(hiddenReloads);
    hiddenReloads = undefined;
  }

  /** The dashboard appears: timers and the listeners go in, and the first loads start. */
  function start() {
    stopped = false;
    clock.set(clockAt(now()));
    if (visibility.hidden) followVisibility();
    else startTicking();
    focusTarget.addEventListener('focus', reloadWhileSignedIn);
    visibility.addEventListener('visibilitychange', followVisibility);
    reloadWhileSignedIn();
    // Shown exactly at a window's start: the cycle's own reload follows, and only it counts.
    if (clock.get().secondsLeft === 30) reloadWhileSignedIn();
  }

  /** The dashboard goes: nothing it started may change anything afterwards. */
  function stop() {
    stopped = true;
    stopTicking();
    stopHiddenReloads();
    timers.clearTimeout(noticeTimer);
    noticeTimer = undefined;
    focusTarget.removeEventListener('focus', reloadWhileSignedIn);
    visibility.removeEventListener('visibilitychange', followVisibility);
  }

  return {
    state,
    clock,
    now,
    start,
    stop,
    api,
    refresh,
    notify,
    copyCode,
    removeAccount,
    addAuthenticator,
    deleteAccount,
    importAccounts,
    exportAccounts,
    hasPasswordProvider: deps.hasPasswordProvider,
    openDialog,
    closeDialog,
    signOut,
    switchAccount,
    copyText: deps.copyText,
    saveTextFile: deps.saveTextFile,
    openCredentialsPage(id: string) {
      update({ dialog: null, credentialsAccountId: id, section: 'Manage credentials' });
    },
    selectSection,
    selectCredentialsAccount(credentialsAccountId: string | null) {
      update({ credentialsAccountId });
    },
    setTab(tab: DashboardState['tab']) {
      update({ tab });
    },
    setSearch(search: string) {
      update({ search });
    },
    setHideCodes(hideCodes: boolean) {
      update({ hideCodes });
    },
  };
}
