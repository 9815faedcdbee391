import { Ellipsis, Lock } from 'lucide-preact';
import { memo } from 'preact/compat';
import { useRef } from 'preact/hooks';
import type { VaultAccount } from '../../service';
import { useController } from '../controller-context';
import { useCardClock } from './card-clock';
import { CopyButton, Countdown, OtpCode } from './LiveCode';
import { PlatformBadge } from './PlatformBadge';
import { isShared } from './visible-accounts';

interface AccountCardProps {
  account: VaultAccount;
  /** Place among the visible cards; each card's entry starts 45 ms after the one before. */
  position: number;
  masked: boolean;
  copied: boolean;
}

/** One account with its live code. Drawn again only when its own inputs change, not at each tick. */
export const AccountCard = memo(function AccountCard({
  account,
  position,
  masked,
  copied,
}: AccountCardProps) {
  const { openDialog } = useController();
  const card = useRef<HTMLElement>(null);
  const clock = useCardClock(card);
  return (
    <article class="account-card" ref={card} style={{ animationDelay: `${position * 45}ms` }}>
      <div class="card-header">
        <PlatformBadge name={account.name} />
        <div class="account-name">
          <h2>{account.name}</h2>
          <p>{account.login}</p>
        </div>
        <button
          type="button"
          class="icon-button more"
          aria-label={`Manage ${account.name}`}
          onClick={() => openDialog({ type: 'manage', id: account.id })}
        >
          <Ellipsis size={18} aria-hidden="true" />
        </button>
      </div>
      <div class="code-area">
        <p class="code-title">VERIFICATION CODE</p>
        <div class="code-row">
          <OtpCode account={account} clock={clock} masked={masked} />
          <CopyButton account={account} clock={clock} copied={copied} />
        </div>
      </div>
      <Countdown clock={clock} />
      <CardFooter account={account} onShare={() => openDialog({ type: 'share', id: account.id })} />
    </article>
  );
});

function CardFooter({ account, onShare }: { account: VaultAccount; onShare: () => void }) {
  const category = account.category.toLowerCase();
  return (
    <div class="card-footer">
      <span class={`category ${category}`}>
        <span class="category-dot" />
        {account.category}
      </span>
      {isShared(account) ? (
        <button type="button" class="members" onClick={onShare}>
          <span class="avatar-stack">
            {account.members.slice(0, 3).map((member, index) => (
              <span key={index} class={`tiny-avatar color-${index}`}>
                {member.charAt(0).toUpperCase()}
              </span>
            ))}
          </span>
          {account.shared ? 'Shared with you' : `Shared with ${account.members.length}`}
        </button>
      ) : (
        <span class="only-you">
          <Lock size={12} aria-hidden="true" />
          Only you
        </span>
      )}
    </div>
  );
}
