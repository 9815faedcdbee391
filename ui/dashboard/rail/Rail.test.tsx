import { fireEvent, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { advance, renderDashboard } from '../test-support/render-dashboard';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 2, 2, 9, 0, 10));
});
afterEach(() => vi.useRealTimers());

const rail = () => within(screen.getByRole('complementary', { name: 'Vault overview' }));
const title = () => document.getElementById('modal-title')?.textContent;

it('holds people, the vault card, activity and help in that order, and opens their dialogs', async () => {
  await renderDashboard([]);
  const blocks = [...(document.querySelector('.dashboard-rail')?.children ?? [])];
  expect(blocks.map((block) => block.className)).toEqual([
    'people-panel',
    'vault-feature',
    'rail-activity',
    'rail-help',
  ]);

  fireEvent.click(rail().getByRole('button', { name: 'Built around your trust' }));
  await advance(0);
  expect(title()).toBe('Built around your trust.');
  fireEvent.click(screen.getByRole('button', { name: 'Close dialog' }));

  fireEvent.click(rail().getByRole('button', { name: 'A little help getting started' }));
  await advance(0);
  expect(title()).toBe('Your access, together.');
  expect([...document.querySelectorAll('.guide strong')].map((step) => step.textContent)).toEqual([
    'Sign in with your email',
    'Connect an authenticator account',
    'Choose who gets access',
  ]);
  fireEvent.click(screen.getByRole('button', { name: 'Add your first account' }));
  await advance(0);
  expect(title()).toBe('Add an authenticator.');
});
