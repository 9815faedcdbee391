import { act, fireEvent, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { advance, renderDashboard } from '../test-support/render-dashboard';
import { account } from '../test-support/scripted-vault';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 2, 2, 9, 0, 10));
});
afterEach(() => vi.useRealTimers());

const vault = () => [
  account({ id: 'n', name: 'Notion', code: '111222' }),
  account({ id: 'g', name: 'GitHub', login: 'jane@example.com', code: '333444' }),
  account({ id: 'f', name: 'Figma', code: '555666' }),
];
const searchField = () =>
  screen.getByRole('searchbox', { name: 'Search accounts' }) as HTMLInputElement;
const card = (name: string) =>
  screen.getByRole('heading', { name, level: 2 }).closest('article') as HTMLElement;
const dialog = () => screen.queryByRole('dialog');
const notice = () => screen.queryByRole('status')?.textContent;
const typeSearch = (text: string) => fireEvent.input(searchField(), { target: { value: text } });

describe('the search field', () => {
  it('names the key of its hint “Ctrl” off macOS', async () => {
    await renderDashboard([]);
    expect(document.querySelector('.search-box kbd')?.textContent).toBe('Ctrl K');
  });

  it('is reached with "/" from the page, which is not typed into it', async () => {
    await renderDashboard(vault());
    const key = fireEvent.keyDown(document.body, { key: '/' });
    expect(key).toBe(false);
    expect(document.activeElement).toBe(searchField());
  });

  it('is not reached with "/" from a field, nor from inside an open dialog', async () => {
    const { controller } = await renderDashboard(vault());
    const field = searchField();
    field.focus();
    expect(fireEvent.keyDown(field, { key: '/' })).toBe(true);

    act(() => controller.openDialog('help'));
    const close = screen.getByRole('button', { name: 'Close dialog' });
    expect(document.activeElement).toBe(close);
    expect(fireEvent.keyDown(close, { key: '/' })).toBe(true);
    expect(document.activeElement).toBe(close);
  });

  it('copies the first visible card’s code on Enter, as its copy button does', async () => {
    const { controller, vault: service, deps } = await renderDashboard(vault());
    typeSearch('jane');
    searchField().focus();
    fireEvent.keyDown(searchField(), { key: 'Enter' });
    await advance(0);
    expect(deps.copyText).toHaveBeenCalledWith('333444');
    expect(controller.state.get().copiedId).toBe('g');
    service.answer('/accounts/g/copied', {});
    await advance(0);
    expect(notice()).toBe('Code copied');
  });

  it('copies nothing on Enter when the search finds no account', async () => {
    const { deps } = await renderDashboard(vault());
    typeSearch('nothing like it');
    fireEvent.keyDown(searchField(), { key: 'Enter' });
    await advance(0);
    expect(deps.copyText).not.toHaveBeenCalled();
  });

  it('is cleared by Escape, but with a dialog open Escape only closes the dialog', async () => {
    const { controller } = await renderDashboard(vault());
    typeSearch('git');
    act(() => controller.openDialog('workspace'));
    fireEvent.keyDown(document, { key: 'k', ctrlKey: true });
    expect(document.activeElement).toBe(searchField());
    fireEvent.keyDown(searchField(), { key: 'Escape' });
    await advance(0);
    expect(dialog()).toBeNull();
    expect(controller.state.get().search).toBe('git');

    fireEvent.keyDown(searchField(), { key: 'Escape' });
    await advance(0);
    expect(controller.state.get().search).toBe('');
    expect(searchField().value).toBe('');
    expect(screen.getAllByRole('article')).toHaveLength(3);
  });
});

describe('a focused card', () => {
  it.each([
    ['Enter', { key: 'Enter' }],
    ['Control+C', { key: 'c', ctrlKey: true }],
  ])('copies its own code on %s, with the notice and the copy report', async (_, init) => {
    const { vault: service, deps } = await renderDashboard(vault());
    card('GitHub').focus();
    fireEvent.keyDown(card('GitHub'), init);
    await advance(0);
    expect(deps.copyText).toHaveBeenCalledWith('333444');
    service.answer('/accounts/g/copied', {});
    await advance(0);
    expect(notice()).toBe('Code copied');
  });

  it('leaves Control+C over text selected in it to the browser', async () => {
    const { deps } = await renderDashboard(vault());
    const code = card('GitHub').querySelector('.otp') as HTMLElement;
    card('GitHub').focus();
    document.getSelection()?.selectAllChildren(code);
    expect(fireEvent.keyDown(card('GitHub'), { key: 'c', ctrlKey: true })).toBe(true);
    await advance(0);
    expect(deps.copyText).not.toHaveBeenCalled();

    // A selection somewhere else on the page is not what the card is asked for.
    document.getSelection()?.selectAllChildren(card('Notion'));
    expect(fireEvent.keyDown(card('GitHub'), { key: 'c', ctrlKey: true })).toBe(false);
    await advance(0);
    expect(deps.copyText).toHaveBeenCalledWith('333444');
  });

  it('reports an expired code instead of copying it', async () => {
    const { deps } = await renderDashboard([
      account({ id: 'a', name: 'GitHub', expiresAt: Date.now() + 500 }),
    ]);
    await advance(1000);
    card('GitHub').focus();
    fireEvent.keyDown(card('GitHub'), { key: 'Enter' });
    await advance(0);
    expect(deps.copyText).not.toHaveBeenCalled();
    expect(notice()).toBe('This code expired. Wait for the next code.');
  });

  it('leaves Enter on its own buttons to them', async () => {
    const { deps } = await renderDashboard(vault());
    const more = within(card('GitHub')).getByRole('button', { name: 'Manage GitHub' });
    more.focus();
    fireEvent.keyDown(more, { key: 'Enter' });
    await advance(0);
    expect(deps.copyText).not.toHaveBeenCalled();
  });

  it('passes the focus on with the arrows in reading order, and stops at the ends', async () => {
    await renderDashboard(vault());
    card('Notion').focus();
    const press = (key: string) =>
      fireEvent.keyDown(document.activeElement as HTMLElement, { key });
    expect(press('ArrowRight')).toBe(false);
    expect(document.activeElement).toBe(card('GitHub'));
    press('ArrowRight');
    press('ArrowRight');
    expect(document.activeElement).toBe(card('Figma'));
    press('ArrowLeft');
    expect(document.activeElement).toBe(card('GitHub'));
  });
});

describe('the shortcuts dialog', () => {
  it('opens on "?" through the dialog frame and lists the keys for this platform', async () => {
    const { controller } = await renderDashboard(vault());
    fireEvent.keyDown(document.body, { key: '?' });
    await advance(0);
    expect(screen.getByRole('heading', { name: 'Keyboard shortcuts', level: 2 }).id).toBe(
      'modal-title',
    );
    expect(document.activeElement?.getAttribute('aria-label')).toBe('Close dialog');
    const rows = [...(dialog() as HTMLElement).querySelectorAll('.shortcut-list div')].map(
      (row) => row.textContent,
    );
    expect(rows).toEqual([
      'Ctrl K or /Search your accounts',
      'EnterCopy the first code in your search',
      'EscClear the search, or close a dialog',
      '← → ↑ ↓Move between account cards',
      'Enter or Ctrl CCopy the code of the card in focus',
      '?Show these shortcuts',
    ]);
    // "?" inside the open dialog does not open it again over itself.
    const opened = controller.state.get().dialog;
    fireEvent.keyDown(document.activeElement as HTMLElement, { key: '?' });
    expect(controller.state.get().dialog).toBe(opened);
  });

  it('does not open on "?" typed into a field', async () => {
    await renderDashboard(vault());
    searchField().focus();
    fireEvent.keyDown(searchField(), { key: '?' });
    await advance(0);
    expect(dialog()).toBeNull();
  });
});
