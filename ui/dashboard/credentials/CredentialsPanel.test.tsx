import { act, fireEvent, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ServiceError, type VaultAccount } from '../../service';
import { advance, renderDashboard } from '../test-support/render-dashboard';
import { account, answerLoad } from '../test-support/scripted-vault';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-03-02T10:00:10.000Z'));
});
afterEach(() => {
  vi.useRealTimers();
  Reflect.deleteProperty(document, 'visibilityState');
});

const path = (id: string) => `/accounts/${id}/credentials`;
const saved = { username: 'jo@example.com', password: 'correct horse', notes: 'PIN in the safe' };

/** The dashboard on one account's credentials page, its fetch still unanswered. */
async function openPage(accounts: VaultAccount[], id = 'a') {
  const setup = await renderDashboard(accounts);
  act(() => setup.controller.openCredentialsPage(id));
  await advance(0);
  return setup;
}

async function openWith(target: VaultAccount, credentials: unknown = saved) {
  const setup = await openPage([target], target.id);
  setup.vault.answer(path(target.id), { credentials });
  await advance(0);
  return setup;
}

const field = (label: string) =>
  screen.getByLabelText(label) as HTMLInputElement & HTMLTextAreaElement;
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const type = (label: string, value: string) => fireEvent.input(field(label), { target: { value } });
const values = () => ['Username or email', 'Password', 'Notes'].map((label) => field(label).value);
const alert = () => screen.queryByRole('alert')?.textContent;
const notice = () => document.querySelector('.toast')?.textContent ?? '';
const press = async (name: string) => {
  fireEvent.click(button(name));
  await advance(0);
};

describe('fetching the login details', () => {
  it('shows what the vault holds in a form with the field limits', async () => {
    const { vault } = await openPage([account({ id: 'a', hasCredentials: true })]);
    expect(screen.getByRole('status').textContent).toBe('Loading credentials…');
    expect(vault.calls.find((call) => call.path === path('a'))?.options).toEqual({ method: 'GET' });

    vault.answer(path('a'), { credentials: saved });
    await advance(0);
    expect(values()).toEqual([saved.username, saved.password, saved.notes]);
    const form = document.querySelector('.credentials-panel form') as HTMLFormElement;
    expect(form.getAttribute('autocomplete')).toBe('off');
    expect(
      [field('Username or email'), field('Password'), field('Notes')].map((f) => f.maxLength),
    ).toEqual([255, 1024, 4000]);
    expect(field('Password').type).toBe('password');
    expect(field('Password').getAttribute('autocomplete')).toBe('new-password');
    expect(field('Notes').getAttribute('rows')).toBe('4');
    expect(button('Remove credentials')).toBeTruthy();
  });

  it('shows a failed fetch with a retry, and nothing of the form until a retry succeeds', async () => {
    const { vault } = await openPage([account({ id: 'a', hasCredentials: true })]);
    vault.fail(path('a'), new ServiceError('The vault is resting.', 503));
    await advance(0);
    expect(alert()).toBe('The vault is resting.');
    expect(screen.queryByLabelText('Password')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Remove credentials' })).toBeNull();

    await press('Retry loading credentials');
    expect(alert()).toBeUndefined();
    expect(screen.getByRole('status').textContent).toBe('Loading credentials…');
    vault.answer(path('a'), { credentials: saved });
    await advance(0);
    expect(values()).toEqual([saved.username, saved.password, saved.notes]);
  });

  it('drops a late answer for the account shown before', async () => {
    const { controller, vault } = await openPage([account({ id: 'a' }), account({ id: 'b' })]);
    act(() => controller.openCredentialsPage('b'));
    await advance(0);
    vault.answer(path('b'), { credentials: { ...saved, username: 'b-user' } });
    await advance(0);
    vault.answer(path('a'), { credentials: { ...saved, username: 'a-user' } });
    await advance(0);
    expect(field('Username or email').value).toBe('b-user');
  });

  it('drops the answer of a fetch overtaken by one the reload started', async () => {
    const { controller, vault } = await openPage([account({ id: 'a', hasCredentials: false })]);
    void controller.refresh();
    await act(() => answerLoad(vault, [account({ id: 'a', hasCredentials: true })]));
    vault.answer(path('a'), { credentials: { ...saved, username: 'newer' } }, 1);
    await advance(0);
    vault.answer(path('a'), { credentials: null });
    await advance(0);
    expect(field('Username or email').value).toBe('newer');
    expect(button('Remove credentials')).toBeTruthy();
  });
});

describe('saving', () => {
  it('sends the form untrimmed, waits for the reload, then confirms with the password masked', async () => {
    const { vault } = await openWith(account({ id: 'a', hasCredentials: true }));
    type('Username or email', '  jo  ');
    type('Password', ' new pass ');
    type('Notes', '\nline\n');
    await press('Show password');
    await press('Save credentials');

    const post = vault.calls.find((call) => call.options.method === 'POST');
    expect(post?.options.body).toBe(
      '{"username":"  jo  ","password":" new pass ","notes":"\\nline\\n"}',
    );
    expect(button('Please wait…')).toBeTruthy();
    expect(
      (document.querySelector('.credential-form fieldset') as HTMLFieldSetElement).disabled,
    ).toBe(true);

    vault.answer(path('a'), {});
    await advance(0);
    expect(field('Password').type).toBe('password');
    expect(notice()).toBe('');
    await act(() => answerLoad(vault, [account({ id: 'a', hasCredentials: true })]));
    expect(notice()).toBe('Credentials saved securely');
    expect(values()).toEqual(['  jo  ', ' new pass ', '\nline\n']);
    expect(vault.paths()).not.toContain(path('a'));
  });

  it('fetches again after the first save, once the reload brings the change', async () => {
    const { vault } = await openWith(account({ id: 'a', hasCredentials: false }), null);
    expect(screen.queryByRole('button', { name: 'Remove credentials' })).toBeNull();
    type('Password', 'first');
    await press('Save credentials');
    vault.answer(path('a'), {});
    await advance(0);
    await act(() => answerLoad(vault, [account({ id: 'a', hasCredentials: true })]));
    // The notice line is a status too; the form has made way for the new fetch.
    expect(screen.getByText('Loading credentials…')).toBeTruthy();
    expect(screen.queryByLabelText('Password')).toBeNull();
    vault.answer(path('a'), { credentials: { username: '', password: 'first', notes: '' } });
    await advance(0);
    expect(values()).toEqual(['', 'first', '']);
    expect(button('Remove credentials')).toBeTruthy();
  });

  it.each([
    ['nothing to save', 'Enter a username, password, or notes before saving.', false],
    ['a refusal', 'Notes are too long.', true],
  ])('shows %s and keeps the form as typed', async (_, message, sent) => {
    const { vault } = await openWith(account({ id: 'a' }), null);
    type('Username or email', sent ? 'jo' : '   ');
    await press('Save credentials');
    if (sent) vault.fail(path('a'), new ServiceError(message, 400));
    await advance(0);
    expect(alert()).toBe(message);
    expect(field('Username or email').value).toBe(sent ? 'jo' : '   ');
    expect(vault.paths().filter((p) => p !== '/events')).toEqual([]);
    expect(screen.queryByRole('button', { name: 'Remove credentials' })).toBeNull();
  });
  it("clears an action's error when the panel fetches again", async () => {
    const { controller, vault } = await openWith(account({ id: 'a' }), null);
    await press('Save credentials');
    expect(alert()).toBe('Enter a username, password, or notes before saving.');
    void controller.refresh();
    await act(() => answerLoad(vault, [account({ id: 'a', hasCredentials: true })]));
    expect(alert()).toBeUndefined();
  });
});

describe('copying the password', () => {
  it('copies the password and says so; the button waits for a password', async () => {
    const { deps } = await openWith(account({ id: 'a', hasCredentials: true }));
    await press('Copy password');
    expect(deps.copyText).toHaveBeenCalledWith(saved.password);
    expect(notice()).toBe('Password copied');
    type('Password', '');
    expect(button('Copy password').disabled).toBe(true);
  });

  it.each([
    ['bare text', 'the clipboard is held by another program'],
    ['an error', new Error('The desktop host is not available.')],
  ])("shows the host's failure given as %s", async (_, failure) => {
    const { deps } = await openWith(account({ id: 'a', hasCredentials: true }));
    vi.mocked(deps.copyText).mockRejectedValueOnce(failure);
    await press('Copy password');
    expect(alert()).toBe(typeof failure === 'string' ? failure : failure.message);
    expect(notice()).toBe('');
  });
});

describe('removing', () => {
  it('asks first, keeps the question open when removal fails, and empties the form after', async () => {
    const { vault } = await openWith(account({ id: 'a', hasCredentials: true }));
    const question =
      'Delete the saved credentials and revoke all credential access? Verification codes will remain.';
    await press('Remove credentials');
    expect(screen.getByText(question)).toBeTruthy();
    await press('Cancel');
    expect(screen.queryByText(question)).toBeNull();

    await press('Remove credentials');
    await press('Delete credentials');
    expect(vault.calls.find((call) => call.path === path('a'))?.options).toEqual({
      method: 'DELETE',
    });
    expect(button('Delete credentials').disabled).toBe(true);
    expect(button('Cancel').disabled).toBe(true);
    vault.fail(path('a'), new ServiceError('Removal is not possible now.', 503));
    await advance(0);
    expect(alert()).toBe('Removal is not possible now.');
    expect(screen.getByText(question)).toBeTruthy();

    await press('Delete credentials');
    vault.answer(path('a'), {});
    await advance(0);
    expect(values()).toEqual(['', '', '']);
    expect(document.querySelector('.credential-sharing')).toBeNull();
    expect(notice()).toBe('');
    await act(() => answerLoad(vault, [account({ id: 'a', hasCredentials: false })]));
    expect(notice()).toBe('Credentials removed');
  });
});

describe('masking the password', () => {
  const hide = () => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  };
  const blurWindow = () => window.dispatchEvent(new Event('blur'));

  it.each([
    ['the window loses the focus', blurWindow],
    ['the document becomes hidden', hide],
  ])('masks it again when %s', async (_, leave) => {
    await openWith(account({ id: 'a', hasCredentials: true }));
    await press('Show password');
    expect(field('Password').type).toBe('text');
    expect(button('Hide password').getAttribute('aria-pressed')).toBe('true');

    // Neither moving between the fields nor a document that stays visible counts.
    fireEvent.blur(field('Password'));
    document.dispatchEvent(new Event('visibilitychange'));
    await advance(0);
    expect(field('Password').type).toBe('text');

    act(leave);
    await advance(0);
    expect(field('Password').type).toBe('password');
    expect(button('Show password').getAttribute('aria-pressed')).toBe('false');
  });
});

describe('a member with read-only access', () => {
  it('can read, select and copy, but has no way to save', async () => {
    const member = account({
      id: 'a',
      shared: true,
      canViewCredentials: true,
      hasCredentials: true,
    });
    const { vault, deps } = await openWith(member);
    const panel = within(document.querySelector('.credentials-panel') as HTMLElement);
    expect(panel.getByText(/^These login details are shared with you as read-only\./)).toBeTruthy();
    expect(
      [field('Username or email'), field('Password'), field('Notes')].map((f) => f.readOnly),
    ).toEqual([true, true, true]);
    expect(panel.queryByRole('button', { name: 'Save credentials' })).toBeNull();
    expect(panel.queryByRole('button', { name: 'Remove credentials' })).toBeNull();
    expect(document.querySelector('.credentials-panel .form-note')?.textContent).toBe(
      'The owner manages these credentials and who can access them.',
    );

    fireEvent.submit(document.querySelector('.credential-form') as HTMLFormElement);
    await advance(0);
    expect(vault.calls.some((call) => call.options.method === 'POST')).toBe(false);

    await press('Copy password');
    expect(deps.copyText).toHaveBeenCalledWith(saved.password);
  });
});
