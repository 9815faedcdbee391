import { act, fireEvent, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ActivityEvent } from '../../service';
import { advance, renderDashboard } from '../test-support/render-dashboard';
import { account, answerLoad } from '../test-support/scripted-vault';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(Date.UTC(2026, 2, 5, 9, 0, 10)));
});
afterEach(() => vi.useRealTimers());

const events = (from: number, count: number): ActivityEvent[] =>
  Array.from({ length: count }, (_, i) => ({
    id: `e${from + i}`,
    action: `Action ${from + i}`,
    account: 'GitHub',
    actor: 'ana@example.com',
    created: Date.UTC(2026, 2, 5, 9, 0),
  }));
const rowCount = () => document.querySelectorAll('.event-row').length;

async function activityLog(latest: ActivityEvent[]) {
  const rendered = await renderDashboard([account({ id: 'a' })]);
  void rendered.controller.refresh();
  await answerLoad(rendered.vault, [account({ id: 'a' })], latest);
  act(() => rendered.controller.selectSection('Activity log'));
  await advance(0);
  return rendered;
}

describe('the history check', () => {
  it.each([
    [true, 'status', 'History verified'],
    [false, 'alert', 'Some of this history was changed outside Mossgate, so it can’t be trusted.'],
  ])('shows the service’s verdict (intact: %s)', async (intact, role, text) => {
    const { vault } = await activityLog(events(1, 2));
    expect(document.querySelector('.history-check')).toBeNull();
    vault.answer('/events/verification', { intact, events: 2 });
    await advance(0);
    expect(screen.getByRole(role).textContent).toBe(text);
  });
});

describe('older activity', () => {
  it('loads the page before the last row until a page comes back short', async () => {
    const { vault } = await activityLog(events(1, 60));
    const older = screen.getByRole('button', { name: 'Show older activity' });
    fireEvent.click(older);
    await advance(0);
    expect(vault.paths()).toContain('/events?before=e60&limit=60');
    vault.answer('/events?before=e60&limit=60', events(61, 2));
    await advance(0);
    expect(rowCount()).toBe(62);
    expect(screen.queryByRole('button', { name: 'Show older activity' })).toBeNull();
  });

  it('is not offered while every event fits the first page', async () => {
    await activityLog(events(1, 59));
    expect(screen.queryByRole('button', { name: 'Show older activity' })).toBeNull();
  });
});

describe('export', () => {
  it('saves every event as CSV through the host and says where', async () => {
    const saveTextFile = vi.fn(() => Promise.resolve<string | null>('activity.csv'));
    const rendered = await renderDashboard([account({ id: 'a' })], { saveTextFile });
    void rendered.controller.refresh();
    await answerLoad(rendered.vault, [account({ id: 'a' })], events(1, 1));
    act(() => rendered.controller.selectSection('Activity log'));
    await advance(0);
    fireEvent.click(screen.getByRole('button', { name: 'Export activity (CSV)' }));
    await advance(0);
    rendered.vault.answer('/events?limit=200', events(1, 3));
    await advance(0);
    expect(saveTextFile).toHaveBeenCalledWith(
      'mossgate-activity-2026-03-05.csv',
      'time,actor,action,account\r\n' +
        [1, 2, 3]
          .map((n) => `2026-03-05T09:00:00.000Z,ana@example.com,Action ${n},GitHub\r\n`)
          .join(''),
    );
    expect(screen.getByText('Exported 3 events to activity.csv')).toBeTruthy();
  });
});
