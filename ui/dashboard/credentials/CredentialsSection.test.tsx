import { act, fireEvent, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ServiceError } from '../../service';
import { advance, renderDashboard } from '../test-support/render-dashboard';
import { account, answerLoad } from '../test-support/scripted-vault';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-03-02T10:00:10.000Z'));
});
afterEach(() => vi.useRealTimers());

const dock = () => within(screen.getByRole('navigation', { name: 'App navigation' }));
const goTo = async (section: string) => {
  fireEvent.click(dock().getByRole('button', { name: section }));
  await advance(0);
};
const searchField = () => screen.getByRole('searchbox', { name: 'Search credentials' });
const search = async (text: string) => {
  fireEvent.input(searchField(), { target: { value: text } });
  await advance(0);
};
const cards = () =>
  [...document.querySelectorAll('.credential-account-card')].map((card) => ({
    name: card.querySelector('h2')?.textContent,
    status: card.querySelector('.credential-card-status')?.textContent,
  }));
const note = (selector: string) => document.querySelector(`main ${selector}`)?.textContent;

const vault = [
  account({ id: 'own', name: 'GitHub', login: 'jane.doe@example.com' }),
  account({ id: 'kept', name: 'Amazon', login: 'shop', hasCredentials: true }),
  account({ id: 'read', name: 'Figma', login: 'jo', shared: true, canViewCredentials: true }),
  account({ id: 'asked', name: 'Notion', login: 'n', shared: true, credentialsRequested: true }),
  account({ id: 'tokens', name: 'Slack', login: 's', shared: true, hasCredentials: true }),
];

describe('the list', () => {
  it('shows every account with what its login details mean to the user', async () => {
    await renderDashboard(vault);
    await goTo('Manage credentials');
    expect(cards()).toEqual([
      { name: 'GitHub', status: 'Add credentials' },
      { name: 'Amazon', status: 'Credentials saved' },
      { name: 'Figma', status: 'Shared with you · Read-only' },
      { name: 'Notion', status: 'Awaiting owner approval' },
      { name: 'Slack', status: 'Tokens only · Request credentials' },
    ]);
    expect(searchField().getAttribute('placeholder')).toBe('Search credentials…');
  });

  it('searches name and login as one text, in any case, and says when nothing matches', async () => {
    await renderDashboard(vault);
    await goTo('Manage credentials');
    await search('HUB JANE');
    expect(cards().map((card) => card.name)).toEqual(['GitHub']);
    await search('github shop');
    expect(cards()).toEqual([]);
    expect(note('.empty-note')).toBe('No credentials match your search.');
  });

  it('keeps its search across a page visit, apart from the accounts search, until the section is left', async () => {
    const { controller } = await renderDashboard(vault);
    await goTo('Manage credentials');
    await search('fig');
    fireEvent.click(screen.getByRole('button', { name: /^Figma/ }));
    await advance(0);
    expect(screen.getByRole('heading', { name: 'Figma', level: 2 })).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'All credentials' }));
    await advance(0);
    expect((searchField() as HTMLInputElement).value).toBe('fig');
    expect(cards().map((card) => card.name)).toEqual(['Figma']);
    expect(controller.state.get().search).toBe('');

    await goTo('Accounts');
    await goTo('Manage credentials');
    expect((searchField() as HTMLInputElement).value).toBe('');
    expect(cards()).toHaveLength(5);
  });

  it.each([
    ['while the first accounts are loading', 'load', 'Loading accounts…', false],
    ['for an empty vault', 'empty', undefined, true],
    ['after a failed load with no accounts', 'fail', undefined, false],
  ])('with no accounts, %s', async (_, road, loadingNote, emptyCard) => {
    const { controller, vault: service } = await renderDashboard([]);
    await goTo('Manage credentials');
    if (road !== 'empty') void controller.refresh();
    if (road === 'fail') {
      service.fail('/accounts?includeCodes=true', new ServiceError('The vault is resting.', 503));
    }
    await advance(0);
    expect(document.querySelector('main [role="status"]')?.textContent).toBe(loadingNote);
    expect(note('.credential-page-card p')).toBe(
      emptyCard ? 'Add an authenticator account before saving credentials.' : undefined,
    );
    expect(note('.empty-note')).toBeUndefined();
  });

  it('sends the user to the accounts from an empty vault', async () => {
    const { controller } = await renderDashboard([]);
    await goTo('Manage credentials');
    fireEvent.click(screen.getByRole('button', { name: 'Go to accounts' }));
    await advance(0);
    expect(controller.state.get().section).toBe('Accounts');
  });
});

describe('an account page', () => {
  it('shows the owner the panel and the way to the sharing dialog', async () => {
    const { controller } = await renderDashboard(vault);
    await goTo('Manage credentials');
    fireEvent.click(screen.getByRole('button', { name: /^GitHub/ }));
    await advance(0);
    const heading = document.querySelector('.credential-page-heading') as HTMLElement;
    expect(within(heading).getByRole('heading', { level: 2 }).textContent).toBe('GitHub');
    expect(within(heading).getByText('jane.doe@example.com')).toBeTruthy();
    expect(heading.querySelector('.credential-access-label')?.textContent).toBe('Owner');

    fireEvent.click(screen.getByRole('button', { name: 'Manage shared access and requests' }));
    await advance(0);
    expect(controller.state.get().dialog).toEqual({ type: 'share', id: 'own' });
  });

  it('shows a member without access no form until a reload brings the owner’s approval', async () => {
    const { controller, vault: service } = await renderDashboard(vault);
    act(() => controller.openCredentialsPage('asked'));
    await advance(0);
    expect(document.querySelector('.credential-access-label')?.textContent).toBe('Read-only');
    expect(screen.queryByLabelText('Password')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Manage shared access and requests' })).toBeNull();
    expect(service.paths()).not.toContain('/accounts/asked/credentials');

    void controller.refresh();
    const approved = vault.map((entry) =>
      entry.id === 'asked' ? { ...entry, canViewCredentials: true, hasCredentials: true } : entry,
    );
    await act(() => answerLoad(service, approved));
    service.answer('/accounts/asked/credentials', {
      credentials: { username: 'n', password: 'p', notes: '' },
    });
    await advance(0);
    expect((screen.getByLabelText('Password') as HTMLInputElement).readOnly).toBe(true);
  });

  it.each([
    ['while a reload runs', 'load', 'Loading account…'],
    ['after a failed reload', 'fail', 'Unable to load this account. Use Retry above.'],
    [
      'once it has left the list',
      'gone',
      'This account is unavailable or you no longer have access.',
    ],
  ])('says why an account is not shown %s', async (_, road, text) => {
    const { controller, vault: service } = await renderDashboard(vault);
    act(() => controller.openCredentialsPage('gone'));
    if (road !== 'gone') void controller.refresh();
    if (road === 'fail') {
      service.fail('/accounts?includeCodes=true', new ServiceError('The vault is resting.', 503));
    }
    await advance(0);
    expect(document.querySelector('main .credential-page-card[role="status"]')?.textContent).toBe(
      text,
    );
  });
});

describe('Control+K', () => {
  it('focuses the credentials search on the list, and nothing on an account page', async () => {
    const { controller } = await renderDashboard(vault);
    await goTo('Manage credentials');
    const press = () => fireEvent.keyDown(document, { key: 'k', ctrlKey: true });
    press();
    expect(document.activeElement).toBe(searchField());

    act(() => controller.openCredentialsPage('own'));
    await advance(0);
    (document.activeElement as HTMLElement | null)?.blur();
    press();
    expect(document.activeElement).toBe(document.body);
  });
});
