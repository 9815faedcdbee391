import { Check, Copy } from 'lucide-preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { VaultAccount } from '../../service';
import { isLive } from '../controller/code-clock';
import { type Store, useStore } from '../controller/store';
import { useController } from '../controller-context';
import type { CardClock } from './card-clock';
import {
  barDevicePixels,
  barScale,
  barsSlide,
  countdownBarTime,
  nextSecondsLeft,
  slidingBarRun,
} from './countdown-bar';
import { spacedCode } from './visible-accounts';
import { onWindowUseChange } from './window-use';

/**
 * The parts of a card that depend on the time. Each watches only its own
 * answer from the card's clock, so a tick redraws a code or a button only when
 * its expiry flips.
 */
function useLive(account: VaultAccount, clock: Store<CardClock>): boolean {
  return useStore(clock, ({ now }) => isLive(account.code, account.expiresAt, now));
}

interface LiveProps {
  account: VaultAccount;
  clock: Store<CardClock>;
}

export function OtpCode({ account, clock, masked }: LiveProps & { masked: boolean }) {
  const live = useLive(account, clock);
  const text = masked ? '••• •••' : live ? spacedCode(account.code ?? '') : '— — —';
  return <span class="otp">{text}</span>;
}

export function CopyButton({ account, clock, copied }: LiveProps & { copied: boolean }) {
  const live = useLive(account, clock);
  const { copyCode } = useController();
  return (
    <button
      type="button"
      class={copied ? 'copy-button copied' : 'copy-button'}
      aria-label={`Copy ${account.name} code`}
      disabled={!live}
      onClick={() => void copyCode(account)}
    >
      {copied ? <Check size={17} aria-hidden="true" /> : <Copy size={17} aria-hidden="true" />}
    </button>
  );
}

/**
 * Whether the bars slide as the window comes into use and goes out of it,
 * and a count that moves on when a resized window changes the bars' widths,
 * which the slide's steps follow.
 */
function useBarMotion() {
  const [motion, setMotion] = useState(() => ({ sliding: barsSlide(), layout: 0 }));
  useEffect(() => {
    const stopFollowingUse = onWindowUseChange(() =>
      setMotion((shown) => ({ ...shown, sliding: barsSlide() })),
    );
    const remeasure = () =>
      setMotion((shown) => (shown.sliding ? { ...shown, layout: shown.layout + 1 } : shown));
    window.addEventListener('resize', remeasure);
    return () => {
      stopFollowingUse();
      window.removeEventListener('resize', remeasure);
    };
  }, []);
  return motion;
}

/**
 * The countdown. The bar runs by itself on the compositor and is set again
 * only when it comes back into view or the ticks did not go one second at a
 * time (without motion, or while another window has the focus, it takes its
 * length at each tick); the label's text is written straight into its node.
 * A tick then costs one text change for each card on screen and no drawing.
 */
export function Countdown({ clock }: { clock: Store<CardClock> }) {
  const { now } = useController();
  const bar = useRef<HTMLDivElement>(null);
  const label = useRef<HTMLSpanElement>(null);
  const { secondsLeft } = clock.get();
  const { sliding, layout } = useBarMotion();

  useLayoutEffect(() => {
    const element = bar.current;
    const barRun = sliding && element ? slidingBarRun(barDevicePixels(element)) : undefined;
    const run = barRun && element?.animate(barRun.keyframes, barRun.timing);
    // An endless run ends only by being cancelled here, which is no failure.
    run?.finished.catch(() => undefined);
    let shown: number | undefined;
    const show = () => {
      const { secondsLeft: seconds, now: tickedAt, onScreen } = clock.get();
      if (!onScreen) {
        run?.pause();
        shown = undefined;
        return;
      }
      if (run && (shown === undefined || seconds !== nextSecondsLeft(shown))) {
        // A start time runs the bar at once; play() would wait for a frame and lag the label.
        run.startTime = performance.now() - countdownBarTime(seconds, now() - tickedAt);
      } else if (!run && bar.current) {
        bar.current.style.transform = barScale(seconds);
      }
      shown = seconds;
      // The label's one text node is Preact's own; only its data changes.
      const text = label.current?.firstChild;
      if (text instanceof Text) text.data = `${seconds}s`;
    };
    show();
    const stopShowing = clock.subscribe(show);
    return () => {
      stopShowing();
      run?.cancel();
    };
  }, [clock, now, sliding, layout]);

  return (
    <div class="progress-row">
      <div class="progress-track">
        <div class="progress-bar" ref={bar} />
      </div>
      <span class="seconds-left">
        <span ref={label}>{`${secondsLeft}s`}</span>
      </span>
    </div>
  );
}
