import { act, render } from '@testing-library/preact';
import { vi } from 'vitest';
import type { VaultAccount } from '../../service';
import { DashboardScreen } from '../DashboardScreen';
import { answerLoad, controllerWith } from './scripted-vault';

/** Lets timers and settled promises run, then lets Preact draw. */
export const advance = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

/** The real dashboard over a scripted vault, after its first load brought these accounts. */
export async function renderDashboard(
  accounts: VaultAccount[],
  overrides: Parameters<typeof controllerWith>[0] = {},
) {
  const setup = controllerWith(overrides);
  const view = render(<DashboardScreen controller={setup.controller} />);
  await act(() => answerLoad(setup.vault, accounts));
  return { ...setup, view };
}
