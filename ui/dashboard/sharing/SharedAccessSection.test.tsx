import { act, fireEvent, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { VaultAccount } from '../../service';
import { advance, renderDashboard } from '../test-support/render-dashboard';
import { account } from '../test-support/scripted-vault';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 2, 2, 9, 0, 10));
});
afterEach(() => vi.useRealTimers());

async function sharedAccess(accounts: VaultAccount[]) {
  const rendered = await renderDashboard(accounts);
  act(() => rendered.controller.selectSection('Shared access'));
  return rendered;
}

const rows = () =>
  [...document.querySelectorAll('.access-row')].map((row) => [
    row.querySelector('strong')?.textContent,
    row.querySelector('.access-count')?.textContent,
    row.querySelector('button')?.textContent,
  ]);
const pendingLine = () => document.querySelector('.pending-requests')?.textContent;
const title = () => document.querySelector('.table-title')?.textContent;

describe('account access table', () => {
  it('lists every account with the first status that fits it, whatever the overview filters', async () => {
    const { controller } = await sharedAccess([
      account({
        id: '1',
        name: 'Both',
        shared: true,
        canViewCredentials: true,
        credentialsRequested: true,
      }),
      account({ id: '2', name: 'Asked', shared: true, credentialsRequested: true }),
      account({ id: '3', name: 'Codes', shared: true, credentialRequests: ['x@e.com'] }),
      account({ id: '4', name: 'Asking', members: ['x@e.com'], credentialRequests: ['x@e.com'] }),
      account({ id: '5', name: 'One', members: ['x@e.com'] }),
      account({ id: '6', name: 'Two', members: ['x@e.com', 'y@e.com'] }),
      account({ id: '7', name: 'Mine' }),
    ]);
    act(() => controller.setSearch('nothing matches this'));
    expect(rows()).toEqual([
      ['Both', 'Tokens + credentials', 'View access'],
      ['Asked', 'Request pending', 'View access'],
      ['Codes', 'Tokens only', 'View access'],
      ['Asking', '1 pending requests', 'Review requests'],
      ['One', '1 people', 'Manage access'],
      ['Two', '2 people', 'Manage access'],
      ['Mine', 'Only you', 'Manage access'],
    ]);
    expect(title()).toBe('Account access2 people with access');
  });

  it('opens the share dialog of the row’s account', async () => {
    await sharedAccess([account({ id: 'a', name: 'GitHub' })]);
    fireEvent.click(screen.getByRole('button', { name: 'Manage access' }));
    await advance(0);
    expect(within(screen.getByRole('dialog')).getByRole('heading').textContent).toBe(
      'Share GitHub access',
    );
  });

  it('shows the banner and an empty table with no accounts', async () => {
    await sharedAccess([]);
    expect(document.querySelector('.info-banner')?.textContent).toContain(
      'You decide who gets access.',
    );
    expect(title()).toBe('Account access0 people with access');
    expect(rows()).toEqual([]);
    expect(pendingLine()).toBeUndefined();
  });
});

describe('pending requests line', () => {
  it.each([
    [['a@e.com'], '1 pending credential request · Review an account below to approve or decline.'],
    [
      ['a@e.com', 'b@e.com'],
      '2 pending credential requests · Review an account below to approve or decline.',
    ],
  ])('counts %j on the user’s own accounts', async (requests, line) => {
    await sharedAccess([
      account({ id: 'a', members: requests, credentialRequests: requests }),
      account({ id: 'b', shared: true, credentialRequests: ['c@e.com'] }),
    ]);
    expect(pendingLine()).toBe(line);
  });
});
