import { type AccessLevel, memberLevel } from './access-levels';
import { LevelOptions } from './LevelOptions';
import type { OwnerSharingProps } from './OwnerSharing';
import { grantAccess, revokeAccess } from './sharing-requests';

/** The people the account is shared with, each with a level to change and a way to revoke. */
export function MemberList({ account, api, busy, act }: OwnerSharingProps) {
  return (
    <ul class="member-list">
      {account.members.map((email) => {
        const level = memberLevel(account, email);
        const choose = (event: Event) => {
          const select = event.currentTarget as HTMLSelectElement;
          const chosen = select.value as AccessLevel;
          // The select shows what the record says: the new level arrives with the reload,
          // and after a refusal the old one simply stays.
          select.value = level;
          act(() => grantAccess(api, account, email, chosen));
        };
        return (
          <li key={email} class="member-row">
            <span class="member-address">
              {email}
              <small>Read-only</small>
            </span>
            <label class="share-level">
              Access
              <select
                aria-label={`Access for ${email}`}
                value={level}
                disabled={busy}
                onChange={choose}
              >
                <LevelOptions hasCredentials={account.hasCredentials} />
              </select>
            </label>
            <button
              type="button"
              class="button secondary"
              disabled={busy}
              onClick={() => act(() => revokeAccess(api, account, email))}
            >
              Revoke access
            </button>
          </li>
        );
      })}
    </ul>
  );
}
