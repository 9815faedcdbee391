import { act, fireEvent, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { advance, renderDashboard } from '../test-support/render-dashboard';
import { account } from '../test-support/scripted-vault';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 2, 2, 9, 0, 10));
});
afterEach(() => vi.useRealTimers());

const rail = () => within(screen.getByRole('complementary', { name: 'Vault overview' }));
const people = () =>
  [...document.querySelectorAll('.person-row')].map((row) => [
    row.querySelector('.person-avatar')?.className,
    row.querySelector('.person-avatar')?.textContent,
    row.querySelector('.person-name')?.textContent,
  ]);

describe('shared people in the rail', () => {
  it('lists the first five people once each, in the order the accounts name them', async () => {
    const { controller } = await renderDashboard([
      account({ id: 'a', members: ['ana_maria.lopez@x.com', 'bo@x.com'] }),
      account({ id: 'b', members: ['bo@x.com', 'Cy@x.com', 'dee@x.com'] }),
      account({ id: 'c', members: ['eve@x.com', 'fay@x.com', 'gus@x.com'] }),
    ]);
    expect(people()).toEqual([
      ['person-avatar color-0', 'AN', 'ana maria lopez1 shared account'],
      ['person-avatar color-1', 'BO', 'bo2 shared accounts'],
      ['person-avatar color-2', 'CY', 'Cy1 shared account'],
      ['person-avatar color-0', 'DE', 'dee1 shared account'],
      ['person-avatar color-1', 'EV', 'eve1 shared account'],
    ]);

    fireEvent.click(rail().getByRole('button', { name: /^bo/ }));
    await advance(0);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Shared access');
    expect(document.querySelector('.table-title span')?.textContent).toBe('7 people with access');
    act(() => controller.selectSection('Settings'));
    expect(people()).toHaveLength(5);
  });

  it('shows the empty state without anyone, and both ways to the section', async () => {
    await renderDashboard([account({ id: 'a' })]);
    expect(document.querySelector('.people-list')).toBeNull();
    expect(document.querySelector('.people-empty')?.textContent).toBe(
      'Better, together. Share an account’s codes with the people you trust.',
    );
    for (const way of rail().getAllByRole('button', { name: 'Manage shared access' })) {
      fireEvent.click(way);
      await advance(0);
      expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Shared access');
      fireEvent.click(screen.getByRole('button', { name: 'Accounts' }));
      await advance(0);
    }
  });
});
