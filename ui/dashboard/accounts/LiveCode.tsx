import { Check, Copy } from 'lucide-preact';
import type { VaultAccount } from '../../service';
import { isLive } from '../controller/code-clock';
import { useStore } from '../controller/store';
import { useController } from '../controller-context';
import { spacedCode } from './visible-accounts';

/**
 * The parts of a card that depend on the time. Each watches only its own
 * answer from the clock, so a tick redraws a code or a button only when its
 * expiry flips, and the countdowns, which change every second, redraw alone.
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

export function Countdown() {
  const { clock } = useController();
  const secondsLeft = useStore(clock, (value) => value.secondsLeft);
  return (
    <div class="progress-row">
      <div class="progress-track">
        <div class="progress-bar" style={{ width: `${(secondsLeft / 30) * 100}%` }} />
      </div>
      <span class="seconds-left">{secondsLeft}s</span>
    </div>
  );
}
