import { act, fireEvent, screen, within } from '@testing-library/preact';
import { options } from 'preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ServiceError } from '../../service';
import { account } from '../test-support/scripted-vault';
import { advance, renderDashboard } from '../test-support/render-dashboard';

const start = new Date('2026-03-02T10:00:10.000Z').getTime();

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(start);
});
afterEach(() => vi.useRealTimers());

const card = (name: string) =>
  screen.getByRole('heading', { name, level: 2 }).closest('article') as HTMLElement;
const codeOf = (name: string) => card(name).querySelector('.otp')?.textContent;
const copyButton = (name: string) =>
  screen.getByRole('button', { name: `Copy ${name} code` }) as HTMLButtonElement;

describe('codes on the cards', () => {
  it('shows a live code split in two and hides it within a second of its expiry', async () => {
    await renderDashboard([account({ id: 'a', name: 'GitHub', expiresAt: start + 1500 })]);
    expect(codeOf('GitHub')).toBe('123 456');
    expect(copyButton('GitHub').disabled).toBe(false);
    await advance(1000);
    expect(codeOf('GitHub')).toBe('123 456');
    await advance(1000);
    expect(codeOf('GitHub')).toBe('— — —');
    expect(copyButton('GitHub').disabled).toBe(true);
  });

  it('shows "— — —" with a disabled button for a code the vault did not deliver', async () => {
    await renderDashboard([account({ id: 'a', name: 'Figma', code: null, expiresAt: 0 })]);
    expect(codeOf('Figma')).toBe('— — —');
    expect(copyButton('Figma').disabled).toBe(true);
  });

  it('masks every code but still copies the real one', async () => {
    const { controller, deps } = await renderDashboard([account({ id: 'a', name: 'Notion' })]);
    act(() => controller.setHideCodes(true));
    expect(codeOf('Notion')).toBe('••• •••');
    fireEvent.click(copyButton('Notion'));
    await advance(0);
    expect(deps.copyText).toHaveBeenCalledWith('123456');
    expect(copyButton('Notion').classList.contains('copied')).toBe(true);
  });

  it('counts down on every card without redrawing any component for a tick', async () => {
    await renderDashboard([account({ id: 'a', name: 'A' }), account({ id: 'b', name: 'B' })]);
    expect(card('A').querySelector('.progress-row')?.textContent).toBe('20s');

    const drawn: string[] = [];
    const previous = options.diffed;
    options.diffed = (vnode) => {
      if (typeof vnode.type === 'function') drawn.push(vnode.type.name);
      previous?.(vnode);
    };
    try {
      await advance(1000);
    } finally {
      options.diffed = previous;
    }
    expect(drawn).toEqual([]);
    expect(card('A').querySelector('.progress-row')?.textContent).toBe('19s');
    expect(card('B').querySelector('.progress-row')?.textContent).toBe('19s');
  });

  it('keeps the countdown right when a reload redraws the card between ticks', async () => {
    const { controller, vault } = await renderDashboard([account({ id: 'a', name: 'A' })]);
    await advance(1000);
    void controller.refresh();
    vault.answer('/accounts?includeCodes=true', [account({ id: 'a', name: 'A', code: '222333' })]);
    await advance(0);
    await advance(1000);
    expect(codeOf('A')).toBe('222 333');
    expect(card('A').querySelector('.progress-row')?.textContent).toBe('18s');
  });
});

describe('the next code', () => {
  // The window of `start` ends 20 s later; the vault sent its code and the next.
  const windowEnd = start + 20_000;
  const withNext = () =>
    account({ id: 'a', name: 'GitHub', code: '123456', nextCode: '654321', expiresAt: windowEnd });
  const nextButton = () => screen.queryByRole('button', { name: /: copy GitHub next code$/ });

  it('is offered under the code in the last five seconds of the window only', async () => {
    await renderDashboard([withNext()]);
    await advance(14_000);
    expect(nextButton()).toBeNull();
    await advance(1000);
    expect(nextButton()?.textContent).toBe('Next 654 321');
    expect(codeOf('GitHub')).toBe('123 456');
    // Under the code, inside the code area.
    expect(card('GitHub').querySelector('.code-area .code-row + .next-code-line')).toContain(
      nextButton(),
    );
  });

  it('copies the next code with its own notice and the copy report', async () => {
    const { vault, deps } = await renderDashboard([withNext()]);
    await advance(16_000);
    fireEvent.click(nextButton() as HTMLElement);
    await advance(0);
    expect(deps.copyText).toHaveBeenCalledWith('654321');
    vault.answer('/accounts/a/copied', {});
    await advance(0);
    expect(screen.getByRole('status').textContent).toBe('Next code copied');
    expect(copyButton('GitHub').classList.contains('copied')).toBe(false);
  });

  it('takes the place of the expired code at once, until its own window ends', async () => {
    const { deps } = await renderDashboard([withNext()]);
    await advance(20_000);
    expect(codeOf('GitHub')).toBe('654 321');
    expect(nextButton()).toBeNull();
    expect(copyButton('GitHub').disabled).toBe(false);
    fireEvent.click(copyButton('GitHub'));
    await advance(0);
    expect(deps.copyText).toHaveBeenCalledWith('654321');
    // No reload answered: once the next window ends too, nothing valid is left.
    await advance(30_000);
    expect(codeOf('GitHub')).toBe('— — —');
    expect(copyButton('GitHub').disabled).toBe(true);
  });

  it('hands the focus to the copy button when the window ends under it', async () => {
    await renderDashboard([withNext()]);
    await advance(16_000);
    act(() => nextButton()?.focus());
    await advance(4000);
    expect(nextButton()).toBeNull();
    expect(document.activeElement).toBe(copyButton('GitHub'));
  });

  it('is masked with the other codes and still copies the real one', async () => {
    const { controller, deps } = await renderDashboard([withNext()]);
    act(() => controller.setHideCodes(true));
    await advance(16_000);
    expect(nextButton()?.textContent).toBe('Next ••• •••');
    fireEvent.click(nextButton() as HTMLElement);
    await advance(0);
    expect(deps.copyText).toHaveBeenCalledWith('654321');
    await advance(4000);
    expect(codeOf('GitHub')).toBe('••• •••');
  });

  it('is not offered for a code the vault sent without its next', async () => {
    await renderDashboard([account({ id: 'a', name: 'GitHub', expiresAt: windowEnd })]);
    await advance(16_000);
    expect(nextButton()).toBeNull();
  });
});

describe('card footer and badge', () => {
  it.each([
    [
      { members: ['x@e.com', 'y@e.com', 'z@e.com', 'v@e.com', 'w@e.com'] },
      ['X', 'Y', 'Z'],
      /Shared with 5$/,
    ],
    [{ shared: true, members: [] }, [], /^Shared with you$/],
  ])('shows the first three members and who shares (%#)', async (fields, avatars, text) => {
    await renderDashboard([account({ id: 'a', name: 'A', ...fields })]);
    const members = within(card('A')).getByRole('button', { name: text });
    expect([...members.querySelectorAll('.tiny-avatar')].map((a) => a.textContent)).toEqual(
      avatars,
    );
  });

  it('says "Only you" for an account nobody else sees', async () => {
    await renderDashboard([account({ id: 'a', name: 'A', category: 'Personal' })]);
    expect(card('A').querySelector('.only-you')?.textContent).toBe('Only you');
    expect(card('A').querySelector('.category.personal')?.textContent).toBe('Personal');
  });

  it('marks names exactly: "google" gets the globe but keeps its class', async () => {
    await renderDashboard([
      account({ id: 'a', name: 'google' }),
      account({ id: 'b', name: 'Google' }),
    ]);
    expect(card('google').querySelector('.platform.google .google-g')).toBeNull();
    expect(card('google').querySelector('.platform.google svg')).not.toBeNull();
    expect(card('Google').querySelector('.platform.google .google-g')?.textContent).toBe('G');
  });

  it('starts the tenth card 405 ms late', async () => {
    const accounts = Array.from({ length: 10 }, (_, index) =>
      account({ id: `${index}`, name: `S${index}` }),
    );
    await renderDashboard(accounts);
    expect(card('S9').style.animationDelay).toBe('405ms');
  });
});

describe('tabs, search and counts', () => {
  const vault = [
    account({ id: 'a', name: 'GitHub', login: 'jane.doe@example.com' }),
    account({ id: 'b', name: 'Amazon', login: 'shop', category: 'Personal', members: ['m@e.com'] }),
    account({ id: 'c', name: 'Figma', login: 'jo', shared: true }),
  ];
  const names = () =>
    [...document.querySelectorAll('.account-card h2')].map((heading) => heading.textContent);
  const search = (text: string) =>
    fireEvent.input(screen.getByRole('searchbox', { name: 'Search accounts' }), {
      target: { value: text },
    });
  const label = () => document.querySelector('.section-label span')?.textContent;

  it('searches name and login as one text', async () => {
    await renderDashboard(vault);
    search('github jane');
    await advance(0);
    expect(names()).toEqual(['GitHub']);
    expect(label()).toBe('ALL ACCOUNTS 1');
    expect(document.querySelector('.tabs .tab-count')?.textContent).toBe('3');
    expect(document.querySelector('.stat-value')?.textContent).toBe('3');
  });

  it.each([
    ['Shared', ['Amazon', 'Figma'], 'SHARED 2'],
    ['Personal', ['Amazon'], 'PERSONAL 1'],
  ])('lists the tab %s', async (tab, listed, text) => {
    await renderDashboard(vault);
    fireEvent.click(screen.getByRole('button', { name: tab }));
    await advance(0);
    expect(names()).toEqual(listed);
    expect(label()).toBe(text);
    expect(screen.getByRole('button', { name: tab }).classList.contains('selected')).toBe(true);
  });

  it.each([
    ['a vault with no match', vault, 'zzz', 'No accounts match your search. Try a different name.'],
    [
      'an empty vault',
      [],
      '',
      'Your vault is ready. Add your first authenticator account to get started.',
    ],
  ])(
    'says what an empty grid means for %s, and keeps the add card',
    async (_, accounts, text, note) => {
      await renderDashboard(accounts);
      search(text);
      await advance(0);
      expect(document.querySelector('.empty-note')?.textContent).toBe(note);
      expect(document.querySelector('.account-grid .add-card')).not.toBeNull();
    },
  );
});

describe('manage and remove dialogs', () => {
  it('offers owners the removal with its note, and members none', async () => {
    await renderDashboard([
      account({ id: 'own', name: 'Own', hasCredentials: true }),
      account({ id: 'theirs', name: 'Theirs', shared: true }),
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Manage Own' }));
    await advance(0);
    let dialog = within(screen.getByRole('dialog'));
    expect(screen.getByRole('heading', { name: 'Own account' })).toBeTruthy();
    expect(dialog.getByRole('button', { name: 'View credentials' })).toBeTruthy();
    expect(dialog.getByRole('button', { name: 'Manage shared access' })).toBeTruthy();
    expect(dialog.getByRole('button', { name: 'Remove account' })).toBeTruthy();
    expect(document.querySelector('.modal .form-note')).not.toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Manage Theirs' }));
    await advance(0);
    dialog = within(screen.getByRole('dialog'));
    expect(dialog.queryByRole('button', { name: /^(View|Add) credentials$/ })).toBeNull();
    expect(dialog.getByRole('button', { name: 'View access / request credentials' })).toBeTruthy();
    expect(dialog.queryByRole('button', { name: 'Remove account' })).toBeNull();
  });

  it('shows a refused removal inside the dialog and keeps the account', async () => {
    const { vault } = await renderDashboard([account({ id: 'a', name: 'GitHub' })]);
    fireEvent.click(screen.getByRole('button', { name: 'Manage GitHub' }));
    await advance(0);
    fireEvent.click(
      within(screen.getByRole('dialog')).getByRole('button', { name: 'Remove account' }),
    );
    await advance(0);
    expect(screen.getByRole('heading', { name: 'Remove account?' })).toBeTruthy();
    fireEvent.click(
      within(screen.getByRole('dialog')).getByRole('button', { name: 'Remove account' }),
    );
    vault.fail('/accounts/a', new ServiceError('You cannot remove this account.', 403));
    await advance(0);
    const error = document.querySelector('.modal .error');
    expect(error?.textContent).toBe('You cannot remove this account.');
    expect(error?.getAttribute('role')).toBeNull();
    expect(card('GitHub')).toBeTruthy();
  });

  it('shows nothing to act on once the account has left the list', async () => {
    const { controller, vault } = await renderDashboard([account({ id: 'a', name: 'GitHub' })]);
    act(() => controller.openDialog({ type: 'manage', id: 'a' }));
    void controller.refresh();
    vault.answer('/accounts?includeCodes=true', []);
    await advance(0);
    expect(screen.getByRole('heading', { name: 'Account unavailable' })).toBeTruthy();
    expect(within(screen.getByRole('dialog')).getAllByRole('button')).toHaveLength(1);
  });
});
