import { act, fireEvent, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ServiceError } from '../../service';
import { advance, renderDashboard } from '../test-support/render-dashboard';
import { account, session } from '../test-support/scripted-vault';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 2, 2, 9, 0, 10));
});
afterEach(() => vi.useRealTimers());

const codes = () => [...document.querySelectorAll('.otp')].map((code) => code.textContent);

async function inSettings(overrides: Parameters<typeof renderDashboard>[1] = {}) {
  const rendered = await renderDashboard(
    [account({ id: 'a', name: 'GitHub' }), account({ id: 'b', name: 'Figma' })],
    overrides,
  );
  act(() => rendered.controller.selectSection('Settings'));
  return rendered;
}

describe('settings', () => {
  it('hides every code while the switch is on, and copying still takes the real code', async () => {
    const { controller, deps } = await inSettings();
    const toggle = screen.getByRole('switch', { name: 'Hide verification codes' });
    expect(toggle.getAttribute('aria-checked')).toBe('false');
    fireEvent.click(toggle);
    await advance(0);
    expect(toggle.getAttribute('aria-checked')).toBe('true');
    expect(toggle.classList.contains('on')).toBe(true);

    act(() => controller.selectSection('Accounts'));
    expect(codes()).toEqual(['••• •••', '••• •••']);
    fireEvent.click(screen.getByRole('button', { name: 'Copy GitHub code' }));
    await advance(0);
    expect(deps.copyText).toHaveBeenCalledWith('123456');

    act(() => controller.selectSection('Settings'));
    fireEvent.click(screen.getByRole('switch', { name: 'Hide verification codes' }));
    act(() => controller.selectSection('Accounts'));
    expect(codes()).toEqual(['123 456', '123 456']);
  });

  it('switches account without asking the vault', async () => {
    const { vault, deps } = await inSettings();
    fireEvent.click(screen.getByRole('button', { name: 'Switch account' }));
    await advance(0);
    expect(deps.signOutIdentity).toHaveBeenCalled();
    expect(deps.onExit).toHaveBeenCalled();
    expect(vault.paths()).not.toContain('/auth/logout');
  });

  it('shows the address and one secondary button per site link', async () => {
    await inSettings();
    expect(document.querySelector('.setting-row small')?.textContent).toBe(session.email);
    const links = [...document.querySelectorAll('.legal-links a')];
    expect(links.map((link) => [link.textContent, link.className])).toEqual([
      ['Privacy policy', 'button secondary'],
      ['Terms of use', 'button secondary'],
      ['Help & support', 'button secondary'],
    ]);
  });
});

describe('deleting the account', () => {
  const dialog = () => within(screen.getByRole('dialog'));
  async function openDeletion(overrides: Parameters<typeof renderDashboard>[1] = {}) {
    const rendered = await inSettings(overrides);
    fireEvent.click(screen.getByRole('button', { name: 'Delete account' }));
    await advance(0);
    return rendered;
  }
  function confirm(password?: string) {
    if (password !== undefined) {
      fireEvent.input(dialog().getByLabelText('Confirm your password'), {
        target: { value: password },
      });
    }
    fireEvent.submit(
      dialog()
        .getByRole('button', { name: 'Delete my account' })
        .closest('form') as HTMLFormElement,
    );
  }

  it('asks for the password again, deletes through the request layer, signs out and leaves', async () => {
    const { vault, deps } = await openDeletion();
    confirm('secret-1');
    await advance(0);
    expect(deps.reauthenticateWithPassword).toHaveBeenCalledWith('secret-1');
    expect(dialog().getByRole('button', { name: 'Deleting…' })).toHaveProperty('disabled', true);
    expect(dialog().getByRole('button', { name: 'Keep my account' })).toHaveProperty(
      'disabled',
      true,
    );
    const [deletion] = vault.calls.filter((call) => call.path === '/auth/account');
    expect(deletion?.options).toEqual({ method: 'DELETE' });
    expect(deletion?.session).toBe(session);
    expect(deps.onExit).not.toHaveBeenCalled();

    vault.answer('/auth/account', {});
    await advance(0);
    expect(deps.signOutIdentity).toHaveBeenCalled();
    expect(deps.onExit).toHaveBeenCalledTimes(1);
  });

  it('keeps everything when the password is wrong, and sends nothing', async () => {
    const reauthenticateWithPassword = vi.fn(() =>
      Promise.reject(new Error('The email or password is incorrect.')),
    );
    const { vault, deps } = await openDeletion({ reauthenticateWithPassword });
    confirm('wrong');
    await advance(0);
    expect(dialog().getByRole('alert').textContent).toBe('The email or password is incorrect.');
    expect(vault.paths()).not.toContain('/auth/account');
    expect(deps.onExit).not.toHaveBeenCalled();
    expect(dialog().getByRole('button', { name: 'Delete my account' })).toHaveProperty(
      'disabled',
      false,
    );
  });

  it('shows the vault’s refusal in the dialog without taking the session-loss road', async () => {
    const { vault, deps, controller } = await openDeletion();
    confirm('secret-1');
    await advance(0);
    vault.fail('/auth/account', new ServiceError('Sign in again to continue.', 401));
    await advance(0);
    expect(dialog().getByRole('alert').textContent).toBe('Sign in again to continue.');
    expect(controller.state.get().session).toBe(session);
    expect(deps.onExit).not.toHaveBeenCalled();

    fireEvent.click(dialog().getByRole('button', { name: 'Keep my account' }));
    await advance(0);
    fireEvent.click(screen.getByRole('button', { name: 'Delete account' }));
    await advance(0);
    expect(dialog().queryByRole('alert')).toBeNull();
  });

  it('deletes without a password field for an identity without one', async () => {
    const { vault, deps } = await openDeletion({ hasPasswordProvider: vi.fn(() => false) });
    expect(dialog().queryByLabelText('Confirm your password')).toBeNull();
    confirm();
    await advance(0);
    expect(deps.reauthenticateWithPassword).not.toHaveBeenCalled();
    expect(vault.paths()).toContain('/auth/account');
  });
});
