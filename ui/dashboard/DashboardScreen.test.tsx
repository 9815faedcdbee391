import { act, fireEvent, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ServiceError } from '../service';
import type { DialogValue } from './controller/dashboard-state';
import { advance, renderDashboard } from './test-support/render-dashboard';
import { account } from './test-support/scripted-vault';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 2, 2, 9, 0, 10));
});
afterEach(() => vi.useRealTimers());

const dock = () => within(screen.getByRole('navigation', { name: 'App navigation' }));
const dialog = () => screen.queryByRole('dialog');

describe('dock and page heading', () => {
  it('marks the current section and shows its heading, with "Add account" only on Accounts', async () => {
    await renderDashboard([]);
    expect(dock().getByRole('button', { name: 'Accounts' }).getAttribute('aria-current')).toBe(
      'page',
    );
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Your accounts');
    expect(document.querySelector('.page-heading .button.primary')?.textContent).toBe(
      'Add account',
    );

    fireEvent.click(dock().getByRole('button', { name: 'Activity log' }));
    await advance(0);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Activity log');
    expect(document.querySelector('.page-subtitle')?.textContent).toBe(
      'A clear view of what’s happening in your vault.',
    );
    expect(document.querySelector('.page-heading .button')).toBeNull();
    expect(
      dock().getByRole('button', { name: 'Accounts' }).getAttribute('aria-current'),
    ).toBeNull();
    expect(document.querySelector('main .accounts-overview')).toBeNull();
  });

  it('scrolls the body to the top when the section changes', async () => {
    await renderDashboard([]);
    const body = document.querySelector('.dashboard-body') as HTMLElement;
    body.scrollTop = 400;
    fireEvent.click(dock().getByRole('button', { name: 'Settings' }));
    await advance(0);
    expect(body.scrollTop).toBe(0);
  });

  it('counts pending credential requests on the user’s own accounts only', async () => {
    const { controller, vault } = await renderDashboard([
      account({ id: 'a', credentialRequests: ['x@e.com', 'y@e.com'] }),
      account({ id: 'b', shared: true, credentialRequests: ['z@e.com'] }),
    ]);
    expect(dock().getByLabelText('2 pending credential requests').textContent).toBe('2');
    void controller.refresh();
    vault.answer('/accounts?includeCodes=true', [account({ id: 'a' })]);
    await advance(0);
    expect(document.querySelector('.request-count')).toBeNull();
  });

  it('greets the user by the first part of the address in the morning', async () => {
    await renderDashboard([]);
    expect(document.querySelector('.greeting-line')?.textContent).toBe('Good morning, ana.');
    expect(screen.getByRole('button', { name: 'AN Your workspace' }).textContent).toBe('AN');
  });
});

describe('accounts error bar', () => {
  it('keeps the cards under the error, with "Retry" disabled while a reload runs', async () => {
    const { controller, vault } = await renderDashboard([account({ id: 'a', name: 'GitHub' })]);
    void controller.refresh();
    vault.fail('/accounts?includeCodes=true', new ServiceError('The vault is resting.', 503));
    await advance(0);
    const bar = screen.getByRole('alert');
    expect(bar.textContent).toBe('The vault is resting.Retry');
    expect(screen.getByRole('heading', { name: 'GitHub' })).toBeTruthy();

    const retry = within(bar).getByRole('button', { name: 'Retry' }) as HTMLButtonElement;
    expect(retry.disabled).toBe(false);
    fireEvent.click(retry);
    await advance(0);
    expect(retry.disabled).toBe(true);
    vault.answer('/accounts?includeCodes=true', [account({ id: 'a', name: 'GitHub' })]);
    await advance(0);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('shows in every section', async () => {
    const { controller, vault } = await renderDashboard([]);
    act(() => controller.selectSection('Settings'));
    void controller.refresh();
    vault.fail('/accounts?includeCodes=true', new Error(''));
    await advance(0);
    expect(screen.getByRole('alert').textContent).toBe('Unable to load accounts.Retry');
  });
});

describe('dialog frame', () => {
  it.each<[DialogValue, string]>([
    ['add', 'Add an authenticator.'],
    [{ type: 'share', id: 'a' }, 'Share GitHub access'],
    [{ type: 'manage', id: 'a' }, 'GitHub account'],
    [{ type: 'delete', id: 'a' }, 'Remove account?'],
    ['deleteAccount', 'Delete your account?'],
    ['help', 'Your access, together.'],
    ['security', 'Built around your trust.'],
    ['shortcuts', 'Keyboard shortcuts'],
    ['workspace', 'Your workspace'],
  ])('titles %j "%s"', async (value, title) => {
    const { controller } = await renderDashboard([account({ id: 'a', name: 'GitHub' })]);
    act(() => controller.openDialog(value));
    const box = screen.getByRole('dialog');
    expect(box.getAttribute('aria-modal')).toBe('true');
    expect(screen.getByRole('heading', { name: title, level: 2 }).id).toBe('modal-title');
    expect(box.classList.contains('sharing-modal')).toBe(title.startsWith('Share'));
  });

  it('closes on a press that begins on the backdrop, not on one inside the box', async () => {
    const { controller } = await renderDashboard([]);
    act(() => controller.openDialog('workspace'));
    fireEvent.mouseDown(screen.getByText(/^Signed in as/));
    fireEvent.mouseUp(document.querySelector('.modal-backdrop') as Element);
    await advance(0);
    expect(dialog()).not.toBeNull();
    fireEvent.mouseDown(document.querySelector('.modal-backdrop') as Element);
    await advance(0);
    expect(dialog()).toBeNull();
  });

  it('focuses the close button, wraps Tab at both ends and gives the focus back', async () => {
    await renderDashboard([]);
    const opener = screen.getByRole('button', { name: 'AN Your workspace' });
    opener.focus();
    fireEvent.click(opener);
    await advance(0);
    const close = screen.getByRole('button', { name: 'Close dialog' });
    const signOut = within(dialog() as HTMLElement).getByRole('button', { name: 'Sign out' });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(close, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(signOut);
    fireEvent.keyDown(signOut, { key: 'Tab' });
    expect(document.activeElement).toBe(close);

    fireEvent.keyDown(close, { key: 'Escape' });
    await advance(0);
    expect(dialog()).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('changes nothing on Escape with no dialog open', async () => {
    const { controller } = await renderDashboard([]);
    const state = controller.state.get();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(controller.state.get()).toBe(state);
  });
});

describe('Control+K', () => {
  const searchField = () => screen.getByRole('searchbox', { name: 'Search accounts' });

  it('goes to the search field, also from behind an open dialog', async () => {
    const { controller } = await renderDashboard([]);
    act(() => controller.openDialog('workspace'));
    const key = fireEvent.keyDown(document, { key: 'k', ctrlKey: true });
    expect(key).toBe(false);
    expect(document.activeElement).toBe(searchField());
    expect(dialog()).not.toBeNull();
  });

  it.each([
    ['Meta+k', { key: 'k', metaKey: true }, true],
    ['Control+Shift+K', { key: 'K', ctrlKey: true, shiftKey: true }, false],
    ['k alone', { key: 'k' }, false],
  ])('%s moves the focus: %s', async (_, init, moves) => {
    await renderDashboard([]);
    fireEvent.keyDown(document, init);
    expect(document.activeElement === searchField()).toBe(moves);
  });

  it('focuses nothing where no search field is shown', async () => {
    const { controller } = await renderDashboard([]);
    act(() => controller.selectSection('Shared access'));
    fireEvent.keyDown(document, { key: 'k', ctrlKey: true });
    expect(document.activeElement).toBe(document.body);
  });
});

describe('workspace dialog and notices', () => {
  it('switches account without a vault request', async () => {
    const { controller, vault, deps } = await renderDashboard([]);
    act(() => controller.openDialog('workspace'));
    expect(screen.getByText('Signed in as ana_maria.lopez@example.com')).toBeTruthy();
    const requests = vault.call.mock.calls.length;
    fireEvent.click(screen.getByRole('button', { name: 'Switch account' }));
    await advance(0);
    expect(deps.onExit).toHaveBeenCalledTimes(1);
    expect(vault.call.mock.calls.length).toBe(requests);
  });

  it('shows the notice line and clears it after 3.5 s', async () => {
    const { controller } = await renderDashboard([]);
    act(() => controller.notify('Code copied'));
    expect(screen.getByRole('status').textContent).toBe('Code copied');
    await advance(3500);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('stops its clock and timers when the dashboard goes', async () => {
    const { view } = await renderDashboard([]);
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
