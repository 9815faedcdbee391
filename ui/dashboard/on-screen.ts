import { createContext, type RefObject } from 'preact';
import { useContext, useEffect, useMemo } from 'preact/hooks';

/**
 * Tells `onChange` whether `node` is near enough to the visible part of the
 * dashboard's scrolling region to be worth drawing; returns the call that
 * stops watching. Until the first answer a node counts as on screen, so a
 * watcher that never answers (or a browser without the observer) costs
 * speed, never correctness.
 */
export type WatchOnScreen = (node: Element, onChange: (onScreen: boolean) => void) => () => void;

const everythingOnScreen: WatchOnScreen = () => () => undefined;

export const OnScreenContext = createContext<WatchOnScreen>(everythingOnScreen);

export const useOnScreen = () => useContext(OnScreenContext);

// A card is drawn a little before it scrolls in, so a smooth scroll never
// shows its time as it was; a jump shows it stale for one frame at most.
const lookAhead = '10% 0px';

/** One observer for every watched node inside `region`, disconnected when the region's view goes. */
export function useOnScreenWatcher(region: RefObject<Element>): WatchOnScreen {
  const watcher = useMemo(() => {
    const listeners = new Map<Element, (onScreen: boolean) => void>();
    let observer: IntersectionObserver | undefined;
    const observe = (): IntersectionObserver | undefined => {
      if (observer || typeof IntersectionObserver === 'undefined') return observer;
      observer = new IntersectionObserver(
        (entries) => {
          for (const entry of entries) listeners.get(entry.target)?.(entry.isIntersecting);
        },
        { root: region.current, rootMargin: lookAhead },
      );
      return observer;
    };
    const watch: WatchOnScreen = (node, onChange) => {
      listeners.set(node, onChange);
      observe()?.observe(node);
      return () => {
        listeners.delete(node);
        observer?.unobserve(node);
      };
    };
    return { watch, stop: () => observer?.disconnect() };
  }, [region]);

  useEffect(() => watcher.stop, [watcher]);
  return watcher.watch;
}
