import { act, fireEvent, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type ActivityEvent, ServiceError } from '../../service';
import { advance, renderDashboard } from '../test-support/render-dashboard';
import { account, answerLoad } from '../test-support/scripted-vault';
import { eventDate, eventTime } from './event-time';

const now = new Date(2026, 2, 5, 9, 0, 10);
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(now);
});
afterEach(() => vi.useRealTimers());

const event = (id: string, created: number): ActivityEvent => ({
  id,
  action: `Action ${id}`,
  account: 'GitHub',
  actor: 'ana@example.com',
  created,
});
const earlierDay = new Date(2026, 1, 27, 16, 5).getTime();
const rail = () => within(screen.getByRole('complementary', { name: 'Vault overview' }));
const railRows = () => [...document.querySelectorAll('.rail-event')].map((row) => row.textContent);
const activityRows = () =>
  [...document.querySelectorAll('.event-row')].map((row) => row.textContent);

async function withEvents(events: ActivityEvent[]) {
  const rendered = await renderDashboard([account({ id: 'a' })]);
  void rendered.controller.refresh();
  await answerLoad(rendered.vault, [account({ id: 'a' })], events);
  await advance(0);
  return rendered;
}

describe('activity', () => {
  it('lists every event in the service’s order, with its time of day; the rail its first two with the date', async () => {
    const events = [event('1', now.getTime()), event('2', earlierDay), event('3', earlierDay)];
    const { controller } = await withEvents(events);
    act(() => controller.selectSection('Activity log'));
    expect(activityRows()).toEqual(
      events.map((e) => `${e.action}GitHub · ana@example.com${eventTime(e.created)}`),
    );
    expect(eventTime(earlierDay)).toMatch(/^04:05|^16:05/);
    expect(railRows()).toEqual([
      `Action 1GitHub · ${eventDate(now.getTime())}`,
      `Action 2GitHub · ${eventDate(earlierDay)}`,
    ]);
    expect(eventDate(earlierDay)).toMatch(/Feb/);
  });

  it('shows a fresh start in the section and the rail without events', async () => {
    const { controller } = await withEvents([]);
    act(() => controller.selectSection('Activity log'));
    expect(document.querySelector('.empty-state')?.textContent).toBe(
      'A fresh start.Copy a code, add an account, or change access to see activity here.',
    );
    expect(
      rail().getByText('No activity yet. Your recent vault actions will appear here.'),
    ).toBeTruthy();
  });

  it('keeps the earlier rows under the error, and retries as often as asked', async () => {
    const { controller, vault } = await withEvents([event('1', now.getTime())]);
    act(() => controller.selectSection('Activity log'));
    void controller.refresh();
    vault.answer('/accounts?includeCodes=true', [account({ id: 'a' })]);
    vault.fail('/events', new ServiceError('The activity is resting.', 503));
    await advance(0);
    const alert = screen.getByRole('alert');
    expect(alert.textContent).toBe('The activity is resting.Retry activity');
    expect(activityRows()).toHaveLength(1);
    expect(rail().queryByRole('alert')).toBeNull();

    const retry = within(alert).getByRole('button', {
      name: 'Retry activity',
    }) as HTMLButtonElement;
    fireEvent.click(retry);
    await advance(0);
    expect(retry.disabled).toBe(false);
    fireEvent.click(retry);
    await advance(0);
    // Only the latest reload counts: the first one's answer changes nothing.
    vault.answer('/events', [event('old', earlierDay)], 0);
    vault.answer('/events', [event('new', now.getTime())], 0);
    vault.answer('/accounts?includeCodes=true', [account({ id: 'a' })]);
    vault.answer('/accounts?includeCodes=true', [account({ id: 'a' })]);
    await advance(0);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(activityRows()).toEqual([
      `Action newGitHub · ana@example.com${eventTime(now.getTime())}`,
    ]);
  });

  it('goes to the activity log from the rail', async () => {
    await withEvents([]);
    fireEvent.click(rail().getByRole('button', { name: 'View activity log' }));
    await advance(0);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Activity log');
  });
});
