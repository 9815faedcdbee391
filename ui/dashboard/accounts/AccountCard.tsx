import { Ellipsis, Lock } from 'lucide-preact';
import type { RefObject, VNode } from 'preact';
import { memo } from 'preact/compat';
import { useRef } from 'preact/hooks';
import type { VaultAccount } from '../../service';
import { type Store, useStore } from '../controller/store';
import { useController } from '../controller-context';
import { endDate } from '../sharing/access-length';
import { type CardClock, useCardClock } from './card-clock';
import { CopyButton, Countdown, NextCode, OtpCode } from './LiveCode';
import { PlatformBadge } from './PlatformBadge';
import { isShared } from './visible-accounts';

/** The members button's words; a member whose access ends sees until when. */
function sharedLabel(account: VaultAccount): string {
  if (!account.shared) return `Shared with ${account.members.length}`;
  const end = account.accessEndsAt;
  return typeof end === 'number' ? `Shared with you until ${endDate(end)}` : 'Shared with you';
}

interface AccountCardProps {
  account: VaultAccount;
  /** Place among the visible cards; each card's entry starts 45 ms after the one before. */
  position: number;
  masked: boolean;
  copied: boolean;
}

/**
 * One account with its live code. Drawn again only when its own inputs
 * change, not at each tick; out of view it keeps what it drew last and draws
 * the latest when it comes back, so the reload at each window's start, which
 * brings every account a new code, draws only the cards on screen.
 */
export const AccountCard = memo(function AccountCard(props: AccountCardProps) {
  const card = useRef<HTMLElement>(null);
  const clock = useCardClock(card);
  const onScreen = useStore(clock, (time) => time.onScreen);
  const drawn = useRef<VNode | null>(null);
  if (onScreen || !drawn.current) drawn.current = <CardBody {...props} card={card} clock={clock} />;
  // The very node drawn last time tells Preact that nothing below it changed.
  return drawn.current;
});

function CardBody({
  account,
  position,
  masked,
  copied,
  card,
  clock,
}: AccountCardProps & { card: RefObject<HTMLElement>; clock: Store<CardClock> }) {
  const { openDialog } = useController();
  // Focusable for the dashboard's keys, which find the account by its id: arrows
  // move between cards, Enter copies the code.
  return (
    <article
      class="account-card"
      ref={card}
      tabIndex={0}
      data-account-id={account.id}
      style={{ animationDelay: `${position * 45}ms` }}
    >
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
        <NextCode account={account} clock={clock} masked={masked} />
      </div>
      <Countdown clock={clock} />
      <CardFooter account={account} onShare={() => openDialog({ type: 'share', id: account.id })} />
    </article>
  );
}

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
          {sharedLabel(account)}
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
