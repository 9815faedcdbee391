import type { RefObject } from 'preact';
import { useLayoutEffect, useMemo } from 'preact/hooks';
import type { CodeClock } from '../controller/code-clock';
import { createStore, type Store } from '../controller/store';
import { useController } from '../controller-context';
import { useOnScreen } from '../on-screen';

/** The dashboard's clock as one card sees it. */
export interface CardClock extends CodeClock {
  /** The card came back into view after time moved on unseen: show the present without easing into it. */
  readonly resumed: boolean;
}

/**
 * Follows the dashboard's clock only while the card is near the visible part
 * of the page, and catches up when it comes back. With hundreds of cards a
 * tick, and the expiry of every code at a window's end, then costs only what
 * is on screen; off-screen bars also start no transitions that the browser
 * would run frame after frame.
 */
export function useCardClock(card: RefObject<Element>): Store<CardClock> {
  const { clock } = useController();
  const watchOnScreen = useOnScreen();
  const cardClock = useMemo(() => createStore({ ...clock.get(), resumed: false }), [clock]);

  useLayoutEffect(() => {
    const follow = () => cardClock.set({ ...clock.get(), resumed: false });
    const catchUp = () => {
      if (cardClock.get().now !== clock.get().now) cardClock.set({ ...clock.get(), resumed: true });
    };
    catchUp();
    let stopFollowing = clock.subscribe(follow);
    const stopWatching = watchOnScreen(card.current as Element, (onScreen) => {
      stopFollowing();
      stopFollowing = () => undefined;
      if (!onScreen) return;
      catchUp();
      stopFollowing = clock.subscribe(follow);
    });
    return () => {
      stopWatching();
      stopFollowing();
    };
  }, [clock, cardClock, watchOnScreen, card]);

  return cardClock;
}
