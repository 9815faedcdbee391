import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import type { VaultRequest } from '../service';
import { failureMessage } from './controller/failure-message';

/** What a panel inside the dashboard is handed to talk to the vault and report back. */
export interface PanelOperations {
  readonly api: VaultRequest;
  readonly refresh: () => Promise<void>;
  readonly notify: (text: string) => void;
}

export interface PanelAction {
  readonly busy: boolean;
  readonly error: string;
  /** Runs one action unless another is running; its failure becomes the panel's error. */
  readonly run: (action: () => Promise<void>) => Promise<void>;
}

/**
 * One action at a time per panel. The guard is a ref as well as state, so a
 * second press that lands before Preact has redrawn the disabled buttons is
 * still ignored; nothing is set after the panel has gone.
 */
export function usePanelAction(): PanelAction {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const running = useRef(false);
  const shown = useRef(true);
  useEffect(
    () => () => {
      shown.current = false;
    },
    [],
  );

  const run = useCallback(async (action: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setError('');
    try {
      await action();
    } catch (reason) {
      if (shown.current) setError(failureMessage(reason));
    } finally {
      running.current = false;
      if (shown.current) setBusy(false);
    }
  }, []);

  return { busy, error, run };
}
