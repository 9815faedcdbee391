import { fireEvent, screen, within } from '@testing-library/preact';
import { readFileSync } from 'node:fs';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { advance, renderDashboard } from '../test-support/render-dashboard';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

it('closes the getting-started guide with the version the whole project carries', async () => {
  const { version } = JSON.parse(readFileSync('package.json', 'utf8')) as { version: string };
  await renderDashboard([]);
  fireEvent.click(screen.getByRole('button', { name: 'A little help getting started' }));
  await advance(0);
  const line = within(screen.getByRole('dialog')).getByText(`Mossgate ${version}`);
  expect(line.classList.contains('form-note')).toBe(true);
  expect(line.parentElement?.lastElementChild).toBe(line);
});
