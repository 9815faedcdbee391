import { act, fireEvent, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ServiceError, type VaultAccount } from '../../service';
import { advance, renderDashboard } from '../test-support/render-dashboard';
import { account, session } from '../test-support/scripted-vault';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 2, 2, 9, 0, 10));
});
afterEach(() => vi.useRealTimers());

const load = '/accounts?includeCodes=true';
const panel = () => within(screen.getByRole('dialog'));
const button = (name: string) => panel().getByRole('button', { name }) as HTMLButtonElement;
const addressField = () => panel().getByLabelText('Add a person') as HTMLInputElement;
const levelField = () => panel().getByLabelText('Share') as HTMLSelectElement;
const memberSelect = (email: string) =>
  panel().getByLabelText(`Access for ${email}`) as HTMLSelectElement;
const alertText = () => screen.queryByRole('alert')?.textContent;
const notice = () => document.querySelector('.toast')?.textContent;

const owned = (fields: Partial<VaultAccount> = {}) =>
  account({ id: 'a', name: 'GitHub', owner: session.email, ...fields });

/** The dashboard with the share dialog of account "a" open. */
async function sharing(shown: VaultAccount) {
  const rendered = await renderDashboard([shown]);
  act(() => rendered.controller.openDialog({ type: 'share', id: 'a' }));
  return rendered;
}

function submitAddress(typed: string, level?: string) {
  fireEvent.input(addressField(), { target: { value: typed } });
  if (level) fireEvent.change(levelField(), { target: { value: level } });
  fireEvent.submit(addressField().form as HTMLFormElement);
}

describe('granting from the add form', () => {
  it('sends the address trimmed and lower-cased, tells at once, reloads, then empties the form', async () => {
    const { vault } = await sharing(owned({ hasCredentials: true }));
    submitAddress('  Sam.Rivera@Example.COM ', 'both');
    await advance(0);
    const [grant] = vault.calls.filter((call) => call.path === '/accounts/a/grants');
    expect(grant?.options).toEqual({
      method: 'POST',
      body: '{"email":"sam.rivera@example.com","access":"both"}',
    });
    expect(addressField().disabled).toBe(true);

    vault.answer('/accounts/a/grants', {});
    await advance(0);
    expect(notice()).toBe('Tokens and credentials shared — read-only');
    expect(button('Share read-only access').disabled).toBe(true);
    vault.answer(load, [owned({ hasCredentials: true, members: ['sam.rivera@example.com'] })]);
    vault.answer('/events', []);
    await advance(0);
    expect(addressField().value).toBe('');
    expect(levelField().value).toBe('tokens');
    expect(button('Share read-only access').disabled).toBe(false);
    expect(memberSelect('sam.rivera@example.com')).toBeTruthy();
  });

  it.each([
    ['the owner on record, in other letters', ' ANA_MARIA.Lopez@Example.com', session.email],
    ['the owner alone', 'ana_maria.lopez@example.com', 'ana_maria.lopez@example.com'],
  ])('refuses %s and sends nothing', async (_case, typed, owner) => {
    const { vault } = await sharing(owned({ owner }));
    submitAddress(typed);
    await advance(0);
    expect(alertText()).toBe('Enter another person’s email address.');
    expect(vault.paths()).not.toContain('/accounts/a/grants');
    // An e-mail field drops surrounding white space from its value by itself.
    expect(addressField().value).toBe(typed.trim());
  });

  it('leaves the decision to the vault service when the record names no owner', async () => {
    const { vault } = await sharing(owned({ owner: undefined }));
    submitAddress(session.email);
    await advance(0);
    vault.fail(
      '/accounts/a/grants',
      new ServiceError('Enter another person’s email address.', 409),
    );
    await advance(0);
    expect(alertText()).toBe('Enter another person’s email address.');
  });

  it('shows a refusal inside the panel, keeps the form and does not reload', async () => {
    const { vault } = await sharing(owned({ members: ['sam@example.com'] }));
    submitAddress('sam@example.com');
    await advance(0);
    vault.fail('/accounts/a/grants', new ServiceError('This person already has this access.', 409));
    await advance(0);
    expect(alertText()).toBe('This person already has this access.');
    expect(addressField().value).toBe('sam@example.com');
    expect(vault.paths()).not.toContain(load);
    expect(notice()).toBeUndefined();
  });
});

describe('the owner without saved login details', () => {
  it('offers only codes, keeps "Approve" disabled and leads to the credentials page', async () => {
    await sharing(owned({ members: ['sam@example.com'], credentialRequests: ['sam@example.com'] }));
    const both = (select: HTMLSelectElement) =>
      (select.querySelector('option[value="both"]') as HTMLOptionElement).disabled;
    expect(both(levelField())).toBe(true);
    expect(both(memberSelect('sam@example.com'))).toBe(true);
    expect(panel().getByText('Add credentials to enable sharing both.')).toBeTruthy();
    expect(button('Approve').disabled).toBe(true);
    expect(button('Decline').disabled).toBe(false);
    expect(document.querySelector('.credential-sharing')?.textContent).toContain(
      'Save credentials before approving a request.',
    );

    fireEvent.click(button('Add credentials'));
    await advance(0);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Manage credentials');
  });
});

describe('members and requests', () => {
  const withMember = () =>
    owned({
      hasCredentials: true,
      members: ['sam@example.com', 'kim@example.com'],
      credentialMembers: ['sam@example.com'],
      credentialRequests: ['kim@example.com'],
    });

  it.each([
    [
      'lowering a level',
      () => fireEvent.change(memberSelect('sam@example.com'), { target: { value: 'tokens' } }),
      '/accounts/a/grants',
      { method: 'POST', body: '{"email":"sam@example.com","access":"tokens"}' },
      'Tokens-only access saved',
    ],
    [
      'revoking',
      () =>
        fireEvent.click(
          panel().getAllByRole('button', { name: 'Revoke access' })[1] as HTMLElement,
        ),
      '/accounts/a/grants',
      { method: 'DELETE', body: '{"email":"kim@example.com"}' },
      'All access revoked',
    ],
    [
      'approving',
      () => fireEvent.click(button('Approve')),
      '/accounts/a/credential-requests/decision',
      { method: 'POST', body: '{"email":"kim@example.com","approve":true}' },
      'Request approved',
    ],
    [
      'declining',
      () => fireEvent.click(button('Decline')),
      '/accounts/a/credential-requests/decision',
      { method: 'POST', body: '{"email":"kim@example.com","approve":false}' },
      'Request declined',
    ],
  ])('%s sends its request and tells the owner', async (_case, press, path, options, told) => {
    const { vault } = await sharing(withMember());
    press();
    await advance(0);
    expect(vault.calls.find((call) => call.path === path)?.options).toEqual(options);
    vault.answer(path, {});
    await advance(0);
    expect(notice()).toBe(told);
    expect(vault.paths()).toContain(load);
  });

  it('shows the level the record reports, before the reload and after a refusal', async () => {
    const { vault } = await sharing(withMember());
    const select = memberSelect('sam@example.com');
    expect(select.value).toBe('both');
    fireEvent.change(select, { target: { value: 'tokens' } });
    await advance(0);
    expect(select.value).toBe('both');
    vault.fail('/accounts/a/grants', new ServiceError('The vault is resting.', 503));
    await advance(0);
    expect(select.value).toBe('both');
    expect(alertText()).toBe('The vault is resting.');
  });

  it('disables every control that acts while one action runs, and ignores a second one', async () => {
    const { vault } = await sharing(withMember());
    fireEvent.click(button('Approve'));
    await advance(0);
    const controls = panel()
      .getAllByRole('button')
      .filter((b) => b.closest('.credentials-panel'));
    expect(controls.map((b) => [b.textContent, (b as HTMLButtonElement).disabled])).toEqual([
      ['Approve', true],
      ['Decline', true],
      ['Revoke access', true],
      ['Revoke access', true],
      ['Share read-only access', true],
    ]);
    for (const field of panel().getAllByRole('combobox')) {
      expect((field as HTMLSelectElement).disabled).toBe(true);
    }
    expect(addressField().disabled).toBe(true);

    submitAddress('lee@example.com');
    await advance(0);
    expect(vault.paths().filter((path) => path.startsWith('/accounts/a/'))).toEqual([
      '/accounts/a/credential-requests/decision',
    ]);
  });
});

describe('the member view', () => {
  const member = (fields: Partial<VaultAccount>) =>
    account({ id: 'a', name: 'GitHub', shared: true, owner: 'olga@example.com', ...fields });

  it('asks the owner once, then waits for the answer', async () => {
    const { vault } = await sharing(member({}));
    expect(panel().getByText('Owner:').textContent).toBe('Owner: olga@example.com');
    expect(panel().getByText('Tokens only')).toBeTruthy();
    fireEvent.click(button('Request credentials'));
    await advance(0);
    expect(
      vault.calls.find((call) => call.path === '/accounts/a/credential-requests')?.options,
    ).toEqual({ method: 'POST', body: undefined });
    vault.answer('/accounts/a/credential-requests', {});
    await advance(0);
    expect(notice()).toBe('Credential request sent to the owner');
    vault.answer(load, [member({ credentialsRequested: true })]);
    vault.answer('/events', []);
    await advance(0);
    expect(button('Awaiting owner approval').disabled).toBe(true);
  });

  it('leads a member with the login details to them', async () => {
    await sharing(member({ canViewCredentials: true, hasCredentials: true }));
    expect(panel().getByText('Tokens + credentials')).toBeTruthy();
    expect(panel().queryByRole('button', { name: 'Request credentials' })).toBeNull();
    fireEvent.click(button('View credentials'));
    await advance(0);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Manage credentials');
  });

  it('says the account is gone once a reload no longer lists it', async () => {
    const { controller, vault } = await sharing(member({}));
    void controller.refresh();
    vault.answer(load, []);
    await advance(0);
    expect(panel().getByRole('status').textContent).toBe('This account is no longer available.');
    expect(panel().queryByRole('button', { name: 'Request credentials' })).toBeNull();
  });
});
