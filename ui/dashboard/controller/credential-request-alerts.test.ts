import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { VaultAccount } from '../../service';
import { account, answerLoad, controllerWith, settle } from '../test-support/scripted-vault';
import { createCredentialRequestAlerts } from './credential-request-alerts';

const own = (id: string, name: string, requests: string[]) =>
  account({ id, name, credentialRequests: requests });
const shared = (id: string, requests: string[]) =>
  account({ id, shared: true, owner: 'owner@example.com', credentialRequests: requests });

describe('which requests notify', () => {
  function alertsFor(loads: { accounts: VaultAccount[]; focused: boolean }[]) {
    const notify = vi.fn(() => Promise.resolve<unknown>('dismissed'));
    const focus = { now: false };
    const alerts = createCredentialRequestAlerts({
      hasFocus: () => focus.now,
      notify,
      onActivated: vi.fn(),
    });
    for (const load of loads) {
      focus.now = load.focused;
      alerts.loaded(load.accounts);
    }
    return notify.mock.calls;
  }

  it.each([
    {
      case: 'requests waiting at sign-in',
      loads: [{ accounts: [own('a', 'GitHub', ['bo@example.com'])], focused: false }],
      notified: [],
    },
    {
      case: 'a new request in the background, once however many loads follow',
      loads: [
        { accounts: [own('a', 'GitHub', [])], focused: false },
        { accounts: [own('a', 'GitHub', ['bo@example.com'])], focused: false },
        { accounts: [own('a', 'GitHub', ['bo@example.com'])], focused: false },
        { accounts: [own('a', 'GitHub', ['bo@example.com'])], focused: true },
        { accounts: [own('a', 'GitHub', ['bo@example.com'])], focused: false },
      ],
      notified: [['bo@example.com', 'GitHub']],
    },
    {
      case: 'a new request while the window has the focus, nor later',
      loads: [
        { accounts: [own('a', 'GitHub', [])], focused: true },
        { accounts: [own('a', 'GitHub', ['bo@example.com'])], focused: true },
        { accounts: [own('a', 'GitHub', ['bo@example.com'])], focused: false },
      ],
      notified: [],
    },
    {
      case: 'each new member and account, beside the ones already known',
      loads: [
        {
          accounts: [own('a', 'GitHub', ['bo@example.com']), own('b', 'Figma', [])],
          focused: true,
        },
        {
          accounts: [
            own('a', 'GitHub', ['bo@example.com', 'cy@example.com']),
            own('b', 'Figma', ['bo@example.com']),
          ],
          focused: false,
        },
      ],
      notified: [
        ['cy@example.com', 'GitHub'],
        ['bo@example.com', 'Figma'],
      ],
    },
    {
      case: 'requests on accounts shared with the user, which are not theirs to answer',
      loads: [
        { accounts: [shared('s', [])], focused: false },
        { accounts: [shared('s', ['bo@example.com'])], focused: false },
      ],
      notified: [],
    },
    {
      case: 'a request made again after it was answered',
      loads: [
        { accounts: [own('a', 'GitHub', [])], focused: false },
        { accounts: [own('a', 'GitHub', ['bo@example.com'])], focused: false },
        { accounts: [own('a', 'GitHub', [])], focused: true },
        { accounts: [own('a', 'GitHub', ['bo@example.com'])], focused: false },
      ],
      notified: [
        ['bo@example.com', 'GitHub'],
        ['bo@example.com', 'GitHub'],
      ],
    },
    {
      case: 'an account without a list of requests',
      loads: [
        { accounts: [account({ id: 'a' })], focused: false },
        { accounts: [account({ id: 'a' })], focused: false },
      ],
      notified: [],
    },
  ])('$case', ({ loads, notified }) => {
    expect(alertsFor(loads)).toEqual(notified);
  });
});

describe('credential request notifications of the dashboard', () => {
  const accountsPath = '/accounts?includeCodes=true';

  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date('2026-03-02T10:00:10Z'));
  });
  afterEach(() => vi.useRealTimers());

  function backgroundDashboard(
    notifyOutcome: () => Promise<unknown> = () => Promise.resolve('dismissed'),
  ) {
    const notifyCredentialRequest = vi.fn(notifyOutcome);
    const setup = controllerWith({ notifyCredentialRequest, hasFocus: () => false });
    setup.controller.start();
    return { ...setup, notifyCredentialRequest };
  }

  it('notifies a request that the 30-second reload brings, once, and not those of sign-in', async () => {
    const { vault, notifyCredentialRequest } = backgroundDashboard();
    await answerLoad(vault, [own('a', 'GitHub', ['bo@example.com'])]);
    await vi.advanceTimersByTimeAsync(20_000);
    await answerLoad(vault, [own('a', 'GitHub', ['bo@example.com', 'cy@example.com'])]);
    await vi.advanceTimersByTimeAsync(30_000);
    await answerLoad(vault, [own('a', 'GitHub', ['bo@example.com', 'cy@example.com'])]);
    expect(notifyCredentialRequest.mock.calls).toEqual([['cy@example.com', 'GitHub']]);
  });

  it('takes nothing from a reload whose results are dropped or failed', async () => {
    const { controller, vault, notifyCredentialRequest } = backgroundDashboard();
    await answerLoad(vault, [own('a', 'GitHub', [])]);
    void controller.refresh();
    void controller.refresh();
    await answerLoad(vault, [own('a', 'GitHub', ['bo@example.com'])]);
    vault.fail(accountsPath, new Error('Unable to load accounts.'));
    await settle();
    expect(controller.state.get().accountsError).toBe('Unable to load accounts.');
    expect(notifyCredentialRequest).not.toHaveBeenCalled();
  });

  it('goes to Shared access when the notification is clicked', async () => {
    const { controller, vault } = backgroundDashboard(() => Promise.resolve('activated'));
    await answerLoad(vault, [own('a', 'GitHub', [])]);
    controller.selectSection('Settings');
    void controller.refresh();
    await answerLoad(vault, [own('a', 'GitHub', ['bo@example.com'])]);
    expect(controller.state.get().section).toBe('Shared access');
  });

  it('stays where it is when the notification is closed or cannot be shown', async () => {
    for (const outcome of [
      () => Promise.resolve('dismissed'),
      () => Promise.reject(new Error('no daemon')),
    ]) {
      const { controller, vault } = backgroundDashboard(outcome);
      await answerLoad(vault, [own('a', 'GitHub', [])]);
      controller.selectSection('Settings');
      void controller.refresh();
      await answerLoad(vault, [own('a', 'GitHub', ['bo@example.com'])]);
      expect(controller.state.get().section).toBe('Settings');
      controller.stop();
    }
  });
});
