import { act, fireEvent, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadFileFormats } from '../../enrolment';
import { ServiceError } from '../../service';
import { advance, renderDashboard } from '../test-support/render-dashboard';
import { account } from '../test-support/scripted-vault';
import { exportMessages } from './export-file';

beforeEach(() => {
  vi.useFakeTimers({
    toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'],
  });
  vi.setSystemTime(new Date(2026, 11, 18, 9, 0, 10));
});
afterEach(() => vi.useRealTimers());

const exported = [
  {
    name: 'GitHub',
    login: 'ana@example.com',
    secret: 'JBSWY3DPEHPK3PXP',
    category: 'Work' as const,
    credentials: { username: 'ana', password: 'pw', notes: '' },
  },
  { name: 'Figma', login: 'ana', secret: 'GEZDGNBVGY3TQOJQ', category: 'Personal' as const },
];
const dialog = () => within(screen.getByRole('dialog'));

async function openExport(overrides: Parameters<typeof renderDashboard>[1] = {}) {
  const rendered = await renderDashboard([account({ id: 'a', name: 'GitHub' })], overrides);
  act(() => rendered.controller.selectSection('Settings'));
  fireEvent.click(screen.getByRole('button', { name: 'Export' }));
  await advance(0);
  return rendered;
}

function fill(values: Record<string, string>) {
  for (const [label, value] of Object.entries(values)) {
    fireEvent.input(dialog().getByLabelText(label), { target: { value } });
  }
}

const submit = () =>
  fireEvent.submit(
    dialog()
      .getByRole('radio', { name: /Encrypted/ })
      .closest('form') as HTMLFormElement,
  );

describe('exporting one’s own accounts', () => {
  it('seals an encrypted backup that the import opens with the same accounts, and saves it', async () => {
    const { vault, deps } = await openExport();
    expect(screen.getByRole('dialog').getAttribute('aria-labelledby')).toBeTruthy();
    fill({
      'Backup password': 'long enough pass',
      'Repeat the backup password': 'long enough pass',
      'Confirm your password': 'secret-1',
    });
    submit();
    await advance(0);
    expect(deps.reauthenticateWithPassword).toHaveBeenCalledWith('secret-1');
    const [request] = vault.calls.filter((call) => call.path === '/export');
    expect(request?.options).toEqual({ method: 'POST', body: '{}' });
    vault.answer('/export', { accounts: exported });
    await vi.waitFor(() => expect(deps.saveTextFile).toHaveBeenCalled(), { timeout: 10_000 });
    const [name, text] = vi.mocked(deps.saveTextFile).mock.calls[0] ?? [];
    expect(name).toBe('mossgate-backup-2026-12-18.json');
    const { readImportFile } = await loadFileFormats();
    const batch = await readImportFile(
      name ?? '',
      new TextEncoder().encode(text),
      'long enough pass',
    );
    expect(batch.entries).toEqual(exported.map((entry) => ({ ...entry, status: 'ready' })));
    await advance(0);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.body.textContent).toContain('Exported 2 accounts to saved.json');
  });

  it.each([
    ['a short backup password', 'short', 'short', exportMessages.shortPassword],
    [
      'two different backup passwords',
      'long enough pass',
      'long enough pas',
      exportMessages.passwordsDiffer,
    ],
  ])('refuses %s before asking the vault', async (_what, password, repeated, message) => {
    const { vault, deps } = await openExport();
    fill({
      'Backup password': password,
      'Repeat the backup password': repeated,
      'Confirm your password': 'x',
    });
    submit();
    await advance(0);
    expect(dialog().getByRole('alert').textContent).toBe(message);
    expect(deps.reauthenticateWithPassword).not.toHaveBeenCalled();
    expect(vault.paths()).not.toContain('/export');
  });

  it('warns before a plain list, and says so when the save dialog is cancelled', async () => {
    const saveTextFile = vi.fn<(name: string, text: string) => Promise<string | null>>(() =>
      Promise.resolve(null),
    );
    const { vault } = await openExport({ saveTextFile });
    fireEvent.click(dialog().getByRole('radio', { name: /Plain list/ }));
    await advance(0);
    expect(dialog().getByRole('note').textContent).toContain(
      'Anyone who opens this file can make your codes.',
    );
    fill({ 'Confirm your password': 'secret-1' });
    submit();
    await advance(0);
    vault.answer('/export', { accounts: exported });
    await advance(0);
    const [name, text] = saveTextFile.mock.calls[0] ?? [];
    expect(name).toBe('mossgate-accounts-2026-12-18.txt');
    expect(text?.split('\n').filter(Boolean)).toHaveLength(2);
    expect(dialog().getByRole('alert').textContent).toBe(exportMessages.notSaved);
  });

  it('keeps the session when the vault asks for a fresher sign-in, and shows why', async () => {
    const { vault, deps, controller } = await openExport();
    fireEvent.click(dialog().getByRole('radio', { name: /Plain list/ }));
    fill({ 'Confirm your password': 'secret-1' });
    submit();
    await advance(0);
    vault.fail(
      '/export',
      new ServiceError(
        'Confirm your password to export your accounts.',
        401,
        'recent-sign-in-required',
      ),
    );
    await advance(0);
    expect(dialog().getByRole('alert').textContent).toBe(
      'Confirm your password to export your accounts.',
    );
    expect(controller.state.get().session).not.toBeNull();
    expect(deps.onExit).not.toHaveBeenCalled();
  });

  it('shows QR codes one account at a time, hidden once the window is left', async () => {
    const { vault } = await openExport();
    fireEvent.click(dialog().getByRole('radio', { name: /QR codes/ }));
    fill({ 'Confirm your password': 'secret-1' });
    submit();
    await advance(0);
    vault.answer('/export', { accounts: exported });
    await vi.waitFor(() => dialog().getByRole('img', { name: 'Setup QR code for GitHub' }));
    expect(dialog().getByText(/Account 1 of 2/)).toBeTruthy();
    act(() => {
      window.dispatchEvent(new Event('blur'));
    });
    expect(dialog().queryByRole('img', { name: /Setup QR code/ })).toBeNull();
    fireEvent.click(dialog().getByRole('button', { name: 'Show the code again' }));
    fireEvent.click(dialog().getByRole('button', { name: 'Next' }));
    await vi.waitFor(() => dialog().getByRole('img', { name: 'Setup QR code for Figma' }));
    fireEvent.click(dialog().getByRole('button', { name: 'Done' }));
    await advance(0);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
