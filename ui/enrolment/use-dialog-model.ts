import { useEffect, useRef, useState } from 'preact/hooks';

export interface StateAccess<S> {
  readonly get: () => S;
  readonly update: (patch: Partial<S>) => void;
}

/**
 * A dialog's state and the model made once over it. Asynchronous steps read
 * and write the latest state, not the one of their render; the model is
 * closed when the dialog goes.
 */
export function useDialogModel<S, M extends { close(): void }>(
  initial: S,
  create: (access: StateAccess<S>) => M,
): [S, M] {
  const [state, setState] = useState(initial);
  const latest = useRef(state);
  const [model] = useState(() =>
    create({
      get: () => latest.current,
      update: (patch) => {
        latest.current = { ...latest.current, ...patch };
        setState(latest.current);
      },
    }),
  );
  useEffect(() => model.close, [model]);
  return [state, model];
}
