import type { RefObject } from 'preact';
import { useLayoutEffect, useMemo } from 'preact/hooks';
import type { CodeClock } from '../controller/code-clock';
import { createStore, type Store } from '../controller/store';
import { useController } from '../controller-context';
import { useOnScreen } from '../on-screen';

/** The dashboard's clock as one card sees it. */
export interface CardClock extends CodeClock {
  /** False while the card is out of view: the time is then the one it last saw. */
  readonly onScreen: boolean;
}

/**
 * Follows the dashboard's clock only while the card is near the visible part
 * of the page, and catches up when it comes back. With hundreds of cards a
 * tick, and the expiry of every code at a window's end, then cost only what
 * is on screen, and off-screen bars stand still.
 */
export function useCardClock(card: RefObject<Element>): Store<CardClock> {
  const { clock } = useController();
  const watchOnScreen = useOnScreen();
  const cardClock = useMemo(() => createStore({ ...clock.get(), onScreen: true }), [clock]);

  useLayoutEffect(() => {
    const follow = () => cardClock.set({ ...clock.get(), onScreen: true });
    // The clock may have ticked between the card's drawing and now.
    if (cardClock.get().now !== clock.get().now) follow();
    let stopFollowing = clock.subscribe(follow);
    const stopWatching = watchOnScreen(card.current as Element, (onScreen) => {
      if (onScreen === cardClock.get().onScreen) return;
      stopFollowing();
      if (onScreen) {
        follow();
        stopFollowing = clock.subscribe(follow);
      } else {
        stopFollowing = () => undefined;
        cardClock.set({ ...cardClock.get(), onScreen: false });
      }
    });
    return () => {
      stopWatching();
      stopFollowing();
    };
  }, [clock, cardClock, watchOnScreen, card]);

  return cardClock;
}
