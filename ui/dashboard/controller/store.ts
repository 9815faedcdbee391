import { useEffect, useReducer, useRef } from 'preact/hooks';

/** A value that views can watch; `set` tells every watcher, even those that ignore the change. */
export interface Store<T> {
  get(): T;
  set(next: T): void;
  subscribe(listener: () => void): () => void;
}

export function createStore<T>(initial: T): Store<T> {
  let value = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => value,
    set(next) {
      if (Object.is(next, value)) return;
      value = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/**
 * The part of a store that one component shows. The component is drawn again
 * only when that part changes, which is what keeps the once-a-second clock
 * from redrawing every card: most of them only ask "is my code still valid?".
 */
export function useStore<T, S>(store: Store<T>, select: (value: T) => S): S {
  const [, redraw] = useReducer((count: number) => count + 1, 0);
  const selected = select(store.get());
  const latest = useRef({ select, selected });
  latest.current = { select, selected };

  useEffect(() => {
    const check = () => {
      const { select: pick, selected: shown } = latest.current;
      if (!Object.is(pick(store.get()), shown)) redraw(0);
    };
    // The value may have moved between this component's drawing and now.
    check();
    return store.subscribe(check);
  }, [store]);

  return selected;
}
