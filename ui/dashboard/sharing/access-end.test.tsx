import { act, fireEvent, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ServiceError, type VaultAccount } from '../../service';
import { advance, renderDashboard } from '../test-support/render-dashboard';
import { account, session } from '../test-support/scripted-vault';
import { endDate, endDateTime } from './access-length';

const now = new Date(2026, 2, 2, 9, 0, 10).getTime();
const hour = 3_600_000;
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(now);
});
afterEach(() => vi.useRealTimers());

const load = '/accounts?includeCodes=true';
const panel = () => within(screen.getByRole('dialog'));
const button = (name: string) => panel().getByRole('button', { name }) as HTMLButtonElement;
const notice = () => document.querySelector('.toast')?.textContent;
const sentBody = (vault: { calls: { path: string; options?: { body?: string } }[] }) =>
  JSON.parse(vault.calls.find((call) => call.path === '/accounts/a/grants')?.options?.body ?? '');

const owned = (fields: Partial<VaultAccount> = {}) =>
  account({ id: 'a', name: 'GitHub', owner: session.email, ...fields });
const shared = (fields: Partial<VaultAccount> = {}) =>
  account({ id: 'a', name: 'GitHub', shared: true, owner: 'olga@example.com', ...fields });

async function sharing(shown: VaultAccount) {
  const rendered = await renderDashboard([shown]);
  act(() => rendered.controller.openDialog({ type: 'share', id: 'a' }));
  return rendered;
}

describe('the length of a new grant', () => {
  it('offers the lengths with "Until revoked" chosen, which sends no end', async () => {
    const { vault } = await sharing(owned());
    const length = panel().getByLabelText('For how long') as HTMLSelectElement;
    expect([...length.options].map((option) => option.textContent)).toEqual([
      'For 1 hour',
      'For 1 day',
      'For 1 week',
      'For 30 days',
      'Until revoked',
    ]);
    expect(length.value).toBe('revoked');
    fireEvent.input(panel().getByLabelText('Add a person'), {
      target: { value: 'sam@example.com' },
    });
    fireEvent.submit(length.form as HTMLFormElement);
    await advance(0);
    expect(sentBody(vault)).toEqual({ email: 'sam@example.com', access: 'tokens' });
  });

  it.each([
    ['hour', hour],
    ['day', 24 * hour],
    ['week', 7 * 24 * hour],
    ['month', 30 * 24 * hour],
  ])(
    'counts "%s" from the moment of sharing, then starts again from "Until revoked"',
    async (value, ms) => {
      const { vault } = await sharing(owned());
      const length = panel().getByLabelText('For how long') as HTMLSelectElement;
      fireEvent.change(length, { target: { value } });
      await advance(5_000);
      fireEvent.input(panel().getByLabelText('Add a person'), {
        target: { value: 'sam@example.com' },
      });
      fireEvent.submit(length.form as HTMLFormElement);
      await advance(0);
      expect(sentBody(vault)).toEqual({
        email: 'sam@example.com',
        access: 'tokens',
        expiresAt: now + 5_000 + ms,
      });
      vault.answer('/accounts/a/grants', {});
      await advance(0);
      vault.answer(load, [owned()]);
      vault.answer('/events', []);
      await advance(0);
      expect(length.value).toBe('revoked');
    },
  );
});

describe('a time-limited member in the owner list', () => {
  const end = now + 3 * hour;
  const limited = (fields: Partial<VaultAccount> = {}) =>
    owned({
      hasCredentials: true,
      members: ['sam@example.com', 'kim@example.com'],
      credentialMembers: ['sam@example.com'],
      grantExpiry: { 'sam@example.com': end },
      ...fields,
    });
  const lengthOf = (email: string) =>
    panel().getByLabelText(`Access length for ${email}`) as HTMLSelectElement;

  it('shows the end beside the member, and nothing beside a member without one', async () => {
    await sharing(limited());
    const rows = panel().getAllByRole('listitem');
    expect(rows[0]?.querySelector('.member-end')?.textContent).toBe(`until ${endDateTime(end)}`);
    expect(rows[1]?.querySelector('.member-end')).toBeNull();
    expect(lengthOf('sam@example.com').selectedOptions[0]?.textContent).toBe(
      `Until ${endDate(end)}`,
    );
    expect(lengthOf('kim@example.com').value).toBe('revoked');
  });

  it('shows a new end at the 30-second reload', async () => {
    const { vault } = await sharing(limited());
    const later = end + 24 * hour;
    await advance(20_000);
    vault.answer(load, [limited({ grantExpiry: { 'sam@example.com': later } })]);
    vault.answer('/events', []);
    await advance(0);
    expect(panel().getAllByRole('listitem')[0]?.querySelector('.member-end')?.textContent).toBe(
      `until ${endDateTime(later)}`,
    );
  });

  it.each([
    ['a new length', 'day', { access: 'both', expiresAt: now + 24 * hour }, 'Access end saved'],
    ['no end', 'revoked', { access: 'both' }, 'Access now lasts until revoked'],
  ])('gives %s at the level the member has', async (_case, value, sent, told) => {
    const { vault } = await sharing(limited());
    fireEvent.change(lengthOf('sam@example.com'), { target: { value } });
    await advance(0);
    expect(sentBody(vault)).toEqual({ email: 'sam@example.com', ...sent });
    expect(lengthOf('sam@example.com').value).toBe('set');
    vault.answer('/accounts/a/grants', {});
    await advance(0);
    expect(notice()).toBe(told);
  });

  it('keeps the end when the level changes', async () => {
    const { vault } = await sharing(limited());
    fireEvent.change(panel().getByLabelText('Access for sam@example.com'), {
      target: { value: 'tokens' },
    });
    await advance(0);
    expect(sentBody(vault)).toEqual({ email: 'sam@example.com', access: 'tokens', expiresAt: end });
  });
});

describe('the member', () => {
  it('sees until when on the card, updated at the 30-second reload', async () => {
    const end = now + 2 * 24 * hour;
    const { vault } = await renderDashboard([shared({ accessEndsAt: end })]);
    const label = () => document.querySelector('.account-card .members')?.textContent;
    expect(label()).toBe(`Shared with you until ${endDate(end)}`);
    await advance(20_000);
    vault.answer(load, [shared({ accessEndsAt: null })]);
    vault.answer('/events', []);
    await advance(0);
    expect(label()).toBe('Shared with you');
  });

  it('leaves after confirming, and the dialog then says the account is gone', async () => {
    const { vault } = await sharing(shared());
    fireEvent.click(button('Leave this account'));
    expect(panel().getByText(/Only the owner can share it with you again/)).toBeTruthy();
    fireEvent.click(button('Cancel'));
    expect(vault.paths()).not.toContain('/accounts/a/membership');

    fireEvent.click(button('Leave this account'));
    fireEvent.click(button('Leave account'));
    await advance(0);
    expect(button('Leave account').disabled).toBe(true);
    expect(vault.calls.find((call) => call.path === '/accounts/a/membership')?.options).toEqual({
      method: 'DELETE',
    });
    vault.answer('/accounts/a/membership', {});
    await advance(0);
    expect(notice()).toBe('You left the account');
    vault.answer(load, []);
    vault.answer('/events', []);
    await advance(0);
    expect(panel().getByRole('status').textContent).toBe('This account is no longer available.');
  });

  it('keeps the confirmation open with the message when leaving fails', async () => {
    const { vault } = await sharing(shared());
    fireEvent.click(button('Leave this account'));
    fireEvent.click(button('Leave account'));
    await advance(0);
    vault.fail('/accounts/a/membership', new ServiceError('The vault is resting.', 503));
    await advance(0);
    expect(screen.getByRole('alert').textContent).toBe('The vault is resting.');
    expect(button('Leave account').disabled).toBe(false);
  });
});
