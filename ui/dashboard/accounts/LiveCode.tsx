import { Check, Copy } from 'lucide-preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import type { VaultAccount } from '../../service';
import { isLive } from '../controller/code-clock';
import { type Store, useStore } from '../controller/store';
import { useController } from '../controller-context';
import type { CardClock } from './card-clock';
import { spacedCode } from './visible-accounts';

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

// A scaled bar moves on the compositor; a changing width would lay out every card each frame.
const barScale = (secondsLeft: number) => `scaleX(${secondsLeft / 30})`;

/**
 * The countdown changes every second on every card, so it is written straight
 * into its two nodes instead of being drawn again: a tick costs a few property
 * writes for each card on screen and no diffing.
 */
export function Countdown({ clock }: { clock: Store<CardClock> }) {
  const bar = useRef<HTMLDivElement>(null);
  const label = useRef<HTMLSpanElement>(null);
  const { secondsLeft } = clock.get();

  useLayoutEffect(() => {
    const show = () => {
      const { secondsLeft: seconds, resumed } = clock.get();
      const node = bar.current;
      if (node) {
        if (resumed) node.style.transition = 'none';
        node.style.transform = barScale(seconds);
        if (resumed) {
          void getComputedStyle(node).transform;
          node.style.transition = '';
        }
      }
      // The label's one text node is Preact's own; only its data changes.
      const text = label.current?.firstChild;
      if (text instanceof Text) text.data = `${seconds}s`;
    };
    show();
    return clock.subscribe(show);
  }, [clock]);

  return (
    <div class="progress-row">
      <div class="progress-track">
        <div class="progress-bar" ref={bar} style={{ transform: barScale(secondsLeft) }} />
      </div>
      <span class="seconds-left">
        <span ref={label}>{`${secondsLeft}s`}</span>
      </span>
    </div>
  );
}
