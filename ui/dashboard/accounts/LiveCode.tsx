import { Check, Copy } from 'lucide-preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import type { VaultAccount } from '../../service';
import { isLive } from '../controller/code-clock';
import { useStore } from '../controller/store';
import { useController } from '../controller-context';
import { spacedCode } from './visible-accounts';

/**
 * The parts of a card that depend on the time. Each watches only its own
 * answer from the clock, so a tick redraws a code or a button only when its
 * expiry flips.
 */
function useLive(account: VaultAccount): boolean {
  const { clock } = useController();
  return useStore(clock, ({ now }) => isLive(account.code, account.expiresAt, now));
}

export function OtpCode({ account, masked }: { account: VaultAccount; masked: boolean }) {
  const live = useLive(account);
  const text = masked ? '••• •••' : live ? spacedCode(account.code ?? '') : '— — —';
  return <span class="otp">{text}</span>;
}

export function CopyButton({ account, copied }: { account: VaultAccount; copied: boolean }) {
  const live = useLive(account);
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
 * into its two nodes instead of being drawn again: with hundreds of cards a
 * tick then costs a few property writes per card and no diffing.
 */
export function Countdown() {
  const { clock } = useController();
  const bar = useRef<HTMLDivElement>(null);
  const label = useRef<HTMLSpanElement>(null);
  const { secondsLeft } = clock.get();

  useLayoutEffect(() => {
    const show = () => {
      const seconds = clock.get().secondsLeft;
      if (bar.current) bar.current.style.transform = barScale(seconds);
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
      <span class="seconds-left" ref={label}>
        {`${secondsLeft}s`}
      </span>
    </div>
  );
}
