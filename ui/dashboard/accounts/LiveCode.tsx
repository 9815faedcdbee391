import { Check, Copy } from 'lucide-preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { VaultAccount } from '../../service';
import { currentCode, upcomingCode } from '../controller/code-clock';
import { type Store, useStore } from '../controller/store';
import { useController } from '../controller-context';
import type { CardClock } from './card-clock';
import { barDevicePixels, barScale, barsSlide, countdownBarTime } from './countdown-bar';
import { slideBar } from './sliding-bars';
import { spacedCode } from './visible-accounts';
import { onWindowUseChange } from './window-use';

/**
 * The parts of a card that depend on the time. Each watches only its own
 * answer from the card's clock, so a tick redraws a code or a button only when
 * the code it shows changes: at its expiry, or when the next one is offered.
 */
function useCurrentCode(account: VaultAccount, clock: Store<CardClock>): string | null {
  return useStore(clock, ({ now }) => currentCode(account, now));
}

interface LiveProps {
  account: VaultAccount;
  clock: Store<CardClock>;
}

const maskedCode = '••• •••';

export function OtpCode({ account, clock, masked }: LiveProps & { masked: boolean }) {
  const code = useCurrentCode(account, clock);
  const text = masked ? maskedCode : code ? spacedCode(code) : '— — —';
  return <span class="otp">{text}</span>;
}

export function CopyButton({ account, clock, copied }: LiveProps & { copied: boolean }) {
  const code = useCurrentCode(account, clock);
  const { copyCode } = useController();
  return (
    <button
      type="button"
      class={copied ? 'copy-button copied' : 'copy-button'}
      aria-label={`Copy ${account.name} code`}
      disabled={!code}
      onClick={() => void copyCode(account)}
    >
      {copied ? <Check size={17} aria-hidden="true" /> : <Copy size={17} aria-hidden="true" />}
    </button>
  );
}

/**
 * The next code, offered in the current code's last seconds so that it can
 * be copied in time; masked like the code above it. Its line keeps its height
 * while empty, so the cards do not move when it comes and goes.
 */
export function NextCode({ account, clock, masked }: LiveProps & { masked: boolean }) {
  const next = useStore(clock, ({ now }) => upcomingCode(account, now));
  const { copyCode } = useController();
  const line = useRef<HTMLDivElement>(null);
  // Read before this drawing removes the offer: a keyboard user on it at the
  // window's end lands on the copy button, which now copies that very code.
  const dropsFocus = !next && line.current?.contains(document.activeElement) === true;
  useLayoutEffect(() => {
    if (dropsFocus)
      line.current?.parentElement?.querySelector<HTMLElement>('.copy-button')?.focus();
  }, [dropsFocus]);
  const shown = next && `Next ${masked ? maskedCode : spacedCode(next)}`;
  return (
    <div class="next-code-line" ref={line}>
      {shown && (
        <button
          type="button"
          class="next-code"
          // The name starts with what the button shows, so that a person who
          // speaks to their computer can say what they see.
          aria-label={`${shown}: copy ${account.name} next code`}
          onClick={() => void copyCode(account, 'next')}
        >
          {shown}
        </button>
      )}
    </div>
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
 * The countdown. While it slides, the bar follows the label's clock by itself,
 * stepped with every other bar on the page, and stops when the card leaves
 * the view; without motion, or while nobody uses the window, it takes its
 * length at each tick. The label's text is written straight into its node.
 * A tick then costs one text change for each card on screen.
 */
export function Countdown({ clock }: { clock: Store<CardClock> }) {
  const { now } = useController();
  const bar = useRef<HTMLDivElement>(null);
  const label = useRef<HTMLSpanElement>(null);
  const { secondsLeft } = clock.get();
  const { sliding, layout } = useBarMotion();

  useLayoutEffect(() => {
    const element = bar.current;
    if (!element) return;
    const widthPx = sliding ? barDevicePixels(element) : 0;
    let stopSliding: (() => void) | undefined;
    // The slide starts with the label's tick, wherever the tick falls in the second.
    const barTime = () => {
      const { secondsLeft: seconds, now: tickedAt } = clock.get();
      return countdownBarTime(seconds, now() - tickedAt);
    };
    const show = () => {
      const { secondsLeft: seconds, onScreen } = clock.get();
      if (!onScreen) {
        stopSliding?.();
        stopSliding = undefined;
        return;
      }
      if (sliding) stopSliding ??= slideBar(element, widthPx, barTime);
      else element.style.transform = barScale(seconds);
      // The label's one text node is Preact's own; only its data changes.
      const text = label.current?.firstChild;
      if (text instanceof Text) text.data = `${seconds}s`;
    };
    show();
    const stopShowing = clock.subscribe(show);
    return () => {
      stopShowing();
      stopSliding?.();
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
