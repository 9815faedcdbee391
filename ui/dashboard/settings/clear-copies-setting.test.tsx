import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ClearCopiesSwitch } from './ClearCopiesSwitch';
import { forgettingCopies } from './clear-copies-setting';

afterEach(() => {
  cleanup();
  localStorage.clear();
});

const switchShown = () =>
  screen.getByRole('switch', { name: 'Clear copied codes and passwords after 30 seconds' });

describe('clearing copied codes and passwords', () => {
  it('is on at first, and the switch keeps its place for the next start', () => {
    render(<ClearCopiesSwitch />);
    expect(switchShown().getAttribute('aria-checked')).toBe('true');
    fireEvent.click(switchShown());
    expect(switchShown().getAttribute('aria-checked')).toBe('false');
    expect(switchShown().classList.contains('on')).toBe(false);

    cleanup();
    render(<ClearCopiesSwitch />);
    expect(switchShown().getAttribute('aria-checked')).toBe('false');
    fireEvent.click(switchShown());
    cleanup();
    render(<ClearCopiesSwitch />);
    expect(switchShown().getAttribute('aria-checked')).toBe('true');
  });

  it.each([
    { stored: {}, sent: { forgetAfterSeconds: 30 } },
    { stored: { 'mossgate.clearCopies': 'on' }, sent: { forgetAfterSeconds: 30 } },
    { stored: { 'mossgate.clearCopies': 'off' }, sent: {} },
    { stored: { 'mossgate.clearCopiesSeconds': '3' }, sent: { forgetAfterSeconds: 3 } },
    { stored: { 'mossgate.clearCopiesSeconds': '0' }, sent: { forgetAfterSeconds: 30 } },
    { stored: { 'mossgate.clearCopiesSeconds': '2.5' }, sent: { forgetAfterSeconds: 30 } },
    { stored: { 'mossgate.clearCopiesSeconds': '7200' }, sent: { forgetAfterSeconds: 30 } },
    {
      stored: { 'mossgate.clearCopies': 'off', 'mossgate.clearCopiesSeconds': '3' },
      sent: {},
    },
  ])('with $stored each copy asks the host for $sent', async ({ stored, sent }) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    const copy = vi.fn(() => Promise.resolve());
    await forgettingCopies(copy)('123456');
    expect(copy).toHaveBeenCalledWith('123456', sent);
  });

  it('reads the setting at every copy', async () => {
    const copy = vi.fn(() => Promise.resolve());
    const copySecret = forgettingCopies(copy);
    await copySecret('123456');
    render(<ClearCopiesSwitch />);
    fireEvent.click(switchShown());
    await copySecret('hunter2');
    expect(copy.mock.calls).toEqual([
      ['123456', { forgetAfterSeconds: 30 }],
      ['hunter2', {}],
    ]);
  });
});
