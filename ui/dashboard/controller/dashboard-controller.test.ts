import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ServiceError } from '../../service';
import {
  account,
  answerLoad,
  controllerWith,
  refused,
  session,
  settle,
} from '../test-support/scripted-vault';
import { notices } from './dashboard-controller';

const accountsPath = '/accounts?includeCodes=true';
const at = (clock: string) => new Date(`2026-03-02T10:${clock}Z`);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(at('00:10.000'));
});
afterEach(() => vi.useRealTimers());

function started(overrides: Parameters<typeof controllerWith>[0] = {}) {
  const setup = controllerWith(overrides);
  setup.controller.start();
  return setup;
}
const accountLoads = (vault: ReturnType<typeof controllerWith>['vault']) =>
  vault.call.mock.calls.filter(([path]) => path === accountsPath).length;

describe('first show', () => {
  it.each(['00:00.000', '00:30.400'])(
    'at %s starts two reloads and applies only the second',
    async (clock) => {
      vi.setSystemTime(at(clock));
      const { controller, vault } = started();
      expect(controller.clock.get().secondsLeft).toBe(30);
      expect(accountLoads(vault)).toBe(2);

      vault.answer(accountsPath, [account({ id: 'newer' })], 1);
      vault.answer('/events', [], 1);
      await settle();
      await answerLoad(vault, [account({ id: 'older' })], [{ id: 'e1' }]);
      expect(controller.state.get().accounts.map((a) => a.id)).toEqual(['newer']);
      expect(controller.state.get().events).toEqual([]);
    },
  );

  it('inside a window starts one reload and counts down from the seconds left', () => {
    vi.setSystemTime(at('00:41.900'));
    const { controller, vault } = started();
    expect(controller.clock.get().secondsLeft).toBe(19);
    expect(accountLoads(vault)).toBe(1);
    expect(controller.state.get().loading).toBe(true);
  });
});

describe('code cycle', () => {
  it('counts 30 down to 1, never shows 0, and reloads once per window start', async () => {
    vi.setSystemTime(at('00:00.250'));
    const { controller, vault } = started();
    const shown: number[] = [];
    controller.clock.subscribe(() => shown.push(controller.clock.get().secondsLeft));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(shown).toEqual([...countdown(), ...countdown()].slice(1).concat(30));
    expect(shown).not.toContain(0);
    // The first show's two, then one at 10:00:30 and one at 10:01:00.
    expect(accountLoads(vault)).toBe(4);
  });

  it('starts no reload for a window whose 30 a late tick skipped', async () => {
    vi.setSystemTime(at('00:27.000'));
    const { controller, vault } = started();
    expect(accountLoads(vault)).toBe(1);
    vi.setSystemTime(at('00:31.500'));
    await vi.advanceTimersByTimeAsync(1000);
    expect(controller.clock.get().secondsLeft).toBe(28);
    expect(accountLoads(vault)).toBe(1);
  });

  it('stops the clock while the page is hidden, reloads once a cycle, and catches up when shown', async () => {
    const visibility = Object.assign(new EventTarget(), { hidden: false });
    const show = (hidden: boolean) => {
      visibility.hidden = hidden;
      visibility.dispatchEvent(new Event('visibilitychange'));
    };
    vi.setSystemTime(at('00:41.900'));
    const { controller, vault } = started({ visibility });
    show(true);
    const ticks = vi.fn();
    controller.clock.subscribe(ticks);
    await vi.advanceTimersByTimeAsync(45_000); // past the window that starts at 10:01:00
    expect(ticks).not.toHaveBeenCalled();
    // News such as a credential request still arrives: one reload 30 s after hiding.
    expect(accountLoads(vault)).toBe(2);

    show(false);
    expect(controller.clock.get().secondsLeft).toBe(4);
    expect(accountLoads(vault)).toBe(3);
    await vi.advanceTimersByTimeAsync(60_000);
    // Shown, the clock's own cycle reloads, and the hidden one has stopped.
    expect(accountLoads(vault)).toBe(5);
  });

  it('reloads once a cycle when it starts hidden, and nothing after it stops', async () => {
    const visibility = Object.assign(new EventTarget(), { hidden: true });
    const { controller, vault } = started({ visibility });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(accountLoads(vault)).toBe(2);
    controller.stop();
    await vi.advanceTimersByTimeAsync(90_000);
    expect(accountLoads(vault)).toBe(2);
  });

  it('reloads on window focus while signed in', () => {
    const focusTarget = new EventTarget();
    const { vault } = started({ focusTarget });
    focusTarget.dispatchEvent(new Event('focus'));
    expect(accountLoads(vault)).toBe(2);
  });
});

function countdown() {
  return Array.from({ length: 30 }, (_, index) => 30 - index);
}

describe('reload', () => {
  it('keeps the listed accounts and shows the error when a later accounts load fails', async () => {
    const { controller, vault } = started();
    await answerLoad(vault, [account({ id: 'a' })]);

    void controller.refresh();
    expect(controller.state.get().loading).toBe(true);
    vault.fail(accountsPath, new ServiceError('The vault is resting.', 503));
    await settle();
    expect(controller.state.get()).toMatchObject({
      accountsError: 'The vault is resting.',
      loading: false,
    });
    expect(controller.state.get().accounts.map((a) => a.id)).toEqual(['a']);

    void controller.refresh();
    await answerLoad(vault, [account({ id: 'b' })]);
    expect(controller.state.get().accountsError).toBe('');
  });

  it.each([
    ['accounts', accountsPath, 'accountsError', 'Unable to load accounts.'],
    ['events', '/events', 'eventsError', 'Unable to load activity.'],
  ] as const)(
    'says "%s" failed without a message with its own text',
    async (_, path, field, text) => {
      const { controller, vault } = started();
      vault.fail(path, new Error(''));
      await settle();
      expect(controller.state.get()[field]).toBe(text);
    },
  );

  it('applies each half as soon as it settles', async () => {
    const { controller, vault } = started();
    vault.answer('/events', [{ id: 'e1' }]);
    await settle();
    expect(controller.state.get().events).toEqual([{ id: 'e1' }]);
    expect(controller.state.get().loading).toBe(true);
    vault.answer(accountsPath, []);
    await settle();
    expect(controller.state.get().loading).toBe(false);
  });
});

describe('session loss', () => {
  it('drops the session once and exits once when two requests are refused together', async () => {
    const { controller, vault, deps } = started();
    vault.fail(accountsPath, refused());
    vault.fail('/events', refused());
    await settle();
    expect(controller.state.get()).toMatchObject({ session: null, accounts: [] });
    expect(deps.onExit).toHaveBeenCalledTimes(1);
  });

  it('never fires for a refused "/auth/" path', async () => {
    const { controller, vault, deps } = started();
    const logout = controller.api('/auth/logout', { method: 'POST' });
    vault.fail('/auth/logout', refused());
    await expect(logout).rejects.toThrow('Sign in again to continue.');
    expect(controller.state.get().session).toBe(session);
    expect(deps.onExit).not.toHaveBeenCalled();
  });

  it('hands the error to the caller of other failures and keeps the session', async () => {
    const { controller, vault } = started();
    const call = controller.api('/accounts/a', { method: 'DELETE' });
    vault.fail('/accounts/a', new ServiceError('Not yours.', 403));
    await expect(call).rejects.toMatchObject({ status: 403 });
    expect(controller.state.get().session).toBe(session);
  });
});

describe('copyCode', () => {
  it('writes the six digits, marks the card, reports the copy, then says so', async () => {
    const { controller, vault, deps } = started();
    const copying = controller.copyCode(account({ id: 'a b', code: '654321' }));
    await settle();
    expect(deps.copyText).toHaveBeenCalledWith('654321');
    expect(controller.state.get().copiedId).toBe('a b');
    expect(vault.calls.at(-1)).toMatchObject({
      path: '/accounts/a%20b/copied',
      options: { method: 'POST' },
    });
    vault.answer('/accounts/a%20b/copied', {});
    await copying;
    expect(controller.state.get().notice).toBe(notices.copied);
  });

  it.each([
    ['has expired', { expiresAt: at('00:10.000').getTime() }],
    ['has no expiry', { expiresAt: 0 }],
    ['has no code', { code: null }],
  ])('refuses a code that %s and leaves the clipboard alone', async (_, fields) => {
    const { controller, deps } = started();
    await controller.copyCode(account({ id: 'a', ...fields }));
    expect(deps.copyText).not.toHaveBeenCalled();
    expect(controller.state.get()).toMatchObject({ notice: notices.expired, copiedId: '' });
  });

  const now = at('00:10.000').getTime();
  it.each([
    ['a live code', now + 20_000, '111111', '222222'],
    ['an expired code', now - 1000, '222222', '222222'],
    ['an expired code and its next', now - 30_000, null, null],
  ])('copies from %s the code valid now, or the next one', async (_, expiresAt, current, next) => {
    const copyText = vi.fn<(text: string) => Promise<void>>(() => Promise.resolve());
    const { controller, vault } = started({ copyText });
    const codes = account({ id: 'a', code: '111111', nextCode: '222222', expiresAt });
    for (const [which, expected] of [
      ['current', current],
      ['next', next],
    ] as const) {
      copyText.mockClear();
      controller.notify('');
      const copying = controller.copyCode(codes, which);
      await settle();
      if (expected) vault.answer('/accounts/a/copied', {});
      await copying;
      expect(copyText.mock.calls, which).toEqual(expected ? [[expected]] : []);
      const copied = { current: notices.copied, next: notices.nextCopied }[which];
      expect(controller.state.get().notice, which).toBe(expected ? copied : notices.expired);
    }
  });

  it('leaves the copy button unmarked when the next code is copied', async () => {
    const { controller, vault } = started();
    const copying = controller.copyCode(account({ id: 'a', nextCode: '222222' }), 'next');
    await settle();
    expect(vault.calls.at(-1)).toMatchObject({ path: '/accounts/a/copied' });
    vault.answer('/accounts/a/copied', {});
    await copying;
    expect(controller.state.get()).toMatchObject({ notice: notices.nextCopied, copiedId: '' });
  });

  it('says the copy failed when the clipboard refuses', async () => {
    const copyText = vi.fn(() => Promise.reject(new Error('The clipboard is not available.')));
    const { controller } = started({ copyText });
    await controller.copyCode(account({ id: 'a' }));
    expect(controller.state.get()).toMatchObject({ notice: notices.copyFailed, copiedId: '' });
  });

  it('says the copy failed when the report fails, and still clears the mark after 1.8 s', async () => {
    const { controller, vault } = started();
    const copying = controller.copyCode(account({ id: 'a' }));
    await settle();
    vault.fail('/accounts/a/copied', new ServiceError('Down.', 503));
    await copying;
    expect(controller.state.get()).toMatchObject({ notice: notices.copyFailed, copiedId: 'a' });
    await vi.advanceTimersByTimeAsync(1800);
    expect(controller.state.get().copiedId).toBe('');
  });

  it("lets the first copy's timer clear the second account's mark early", async () => {
    const { controller } = started();
    void controller.copyCode(account({ id: 'a' }));
    await vi.advanceTimersByTimeAsync(1000);
    void controller.copyCode(account({ id: 'b' }));
    await settle();
    expect(controller.state.get().copiedId).toBe('b');
    await vi.advanceTimersByTimeAsync(800);
    expect(controller.state.get().copiedId).toBe('');
  });
});

describe('notify', () => {
  it('clears the same text set twice 3.5 s after the first time', async () => {
    const { controller } = started();
    controller.notify('Saved');
    await vi.advanceTimersByTimeAsync(2000);
    controller.notify('Saved');
    await vi.advanceTimersByTimeAsync(1499);
    expect(controller.state.get().notice).toBe('Saved');
    await vi.advanceTimersByTimeAsync(1);
    expect(controller.state.get().notice).toBe('');
  });

  it('replaces a notice at once and gives the new one its full time', async () => {
    const { controller } = started();
    controller.notify('First');
    await vi.advanceTimersByTimeAsync(3000);
    controller.notify('Second');
    await vi.advanceTimersByTimeAsync(3000);
    expect(controller.state.get().notice).toBe('Second');
    await vi.advanceTimersByTimeAsync(500);
    expect(controller.state.get().notice).toBe('');
  });
});

describe('removeAccount', () => {
  it('closes the dialog and says so only after the reload has settled', async () => {
    const { controller, vault } = started();
    await answerLoad(vault, [account({ id: 'a' })]);
    controller.openDialog({ type: 'delete', id: 'a' });
    const removing = controller.removeAccount('a');
    vault.answer('/accounts/a', {});
    await settle();
    vault.answer(accountsPath, []);
    await settle();
    expect(controller.state.get().dialog).not.toBeNull();
    vault.answer('/events', []);
    await removing;
    expect(controller.state.get()).toMatchObject({ dialog: null, notice: notices.removed });
  });

  it('keeps the dialog open with the message and reloads nothing when refused', async () => {
    const { controller, vault } = started();
    await answerLoad(vault, [account({ id: 'a' })]);
    controller.openDialog({ type: 'delete', id: 'a' });
    const removing = controller.removeAccount('a');
    vault.fail('/accounts/a', new ServiceError('Only the owner can remove it.', 403));
    await removing;
    expect(controller.state.get()).toMatchObject({
      dialog: { type: 'delete', id: 'a' },
      dialogError: 'Only the owner can remove it.',
    });
    expect(accountLoads(vault)).toBe(1);
    controller.openDialog({ type: 'delete', id: 'a' });
    expect(controller.state.get().dialogError).toBe('');
  });
});

describe('addAuthenticator', () => {
  const draft = {
    name: 'GitHub',
    login: 'ana@example.com',
    secret: 'JBSWY3DPEHPK3PXP',
    category: 'Work',
    type: 'totp',
    algorithm: 'SHA1',
    digits: 6,
    period: 30,
  } as const;

  it('posts the draft once, then reloads, closes the dialog and says so', async () => {
    const { controller, vault } = started();
    await answerLoad(vault, []);
    controller.openDialog('add');
    const adding = controller.addAuthenticator(draft);
    const [post] = vault.calls.filter((pending) => pending.path === '/accounts');
    expect(post?.options).toEqual({ method: 'POST', body: JSON.stringify(draft) });
    expect(Object.keys(JSON.parse(post?.options.body ?? '{}'))).toEqual([
      'name',
      'login',
      'secret',
      'category',
      'type',
      'algorithm',
      'digits',
      'period',
    ]);
    vault.answer('/accounts', { id: 'new' });
    await settle();
    expect(controller.state.get().dialog).toBe('add');
    await answerLoad(vault, [account({ id: 'new' })]);
    await adding;
    expect(controller.state.get()).toMatchObject({ dialog: null, notice: notices.added });
    expect(controller.state.get().accounts.map((a) => a.id)).toEqual(['new']);
  });

  it('hands a refusal to the dialog and leaves everything else as it was', async () => {
    const { controller, vault } = started();
    await answerLoad(vault, []);
    controller.openDialog('add');
    const adding = controller.addAuthenticator(draft);
    vault.fail('/accounts', new ServiceError('That setup key is already in your vault.', 409));
    await expect(adding).rejects.toThrow('That setup key is already in your vault.');
    expect(controller.state.get()).toMatchObject({ dialog: 'add', notice: '' });
    expect(accountLoads(vault)).toBe(1);
  });

  it('still closes and says so when the reload after the save fails', async () => {
    const { controller, vault } = started();
    await answerLoad(vault, []);
    controller.openDialog('add');
    const adding = controller.addAuthenticator(draft);
    vault.answer('/accounts', { id: 'new' });
    await settle();
    vault.fail(accountsPath, new ServiceError('Vault unavailable.', 503));
    vault.fail('/events', new ServiceError('Vault unavailable.', 503));
    await adding;
    expect(controller.state.get()).toMatchObject({
      dialog: null,
      notice: notices.added,
      accountsError: 'Vault unavailable.',
    });
  });
});

describe('leaving', () => {
  it('signs out even when the vault service is unreachable, once the logout has failed', async () => {
    const { controller, vault, deps } = started();
    const leaving = controller.signOut();
    await settle();
    expect(deps.signOutIdentity).not.toHaveBeenCalled();
    vault.fail('/auth/logout', new TypeError('Failed to fetch'));
    await leaving;
    expect(deps.signOutIdentity).toHaveBeenCalledTimes(1);
    expect(deps.onExit).toHaveBeenCalledTimes(1);
  });

  it('ignores a second sign-out while the first is on its way', async () => {
    const { controller, vault, deps } = started();
    const first = controller.signOut();
    const second = controller.signOut();
    await settle();
    expect(vault.paths().filter((path) => path === '/auth/logout')).toHaveLength(1);
    vault.answer('/auth/logout', {});
    await Promise.all([first, second]);
    expect(deps.signOutIdentity).toHaveBeenCalledTimes(1);
    expect(deps.onExit).toHaveBeenCalledTimes(1);
  });

  it('switches account without asking the vault service', async () => {
    const { controller, vault, deps } = started();
    const before = vault.call.mock.calls.length;
    await controller.switchAccount();
    expect(vault.call.mock.calls.length).toBe(before);
    expect(deps.signOutIdentity).toHaveBeenCalledTimes(1);
    expect(deps.onExit).toHaveBeenCalledTimes(1);
  });

  it('stops its timers and listeners and drops late results when the dashboard goes', async () => {
    const focusTarget = new EventTarget();
    const { controller, vault, deps } = started({ focusTarget });
    controller.notify('Saved');
    const state = controller.state.get();
    const clock = controller.clock.get();
    controller.stop();

    vault.answer(accountsPath, [account({ id: 'late' })]);
    vault.fail('/events', refused());
    await settle();
    focusTarget.dispatchEvent(new Event('focus'));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(controller.state.get()).toBe(state);
    expect(controller.clock.get()).toBe(clock);
    expect(accountLoads(vault)).toBe(1);
    expect(vi.getTimerCount()).toBe(0);
    expect(deps.onExit).not.toHaveBeenCalled();
  });
});

describe('dialogs and sections', () => {
  it('opens the credentials page of an account, and leaves it by choosing a section', () => {
    const { controller } = started();
    controller.openDialog({ type: 'manage', id: 'a' });
    controller.openCredentialsPage('a');
    expect(controller.state.get()).toMatchObject({
      dialog: null,
      credentialsAccountId: 'a',
      section: 'Manage credentials',
    });
    controller.selectSection('Settings');
    expect(controller.state.get()).toMatchObject({
      credentialsAccountId: null,
      section: 'Settings',
    });
  });
});
