import { type AccessLevel, memberLevel } from './access-levels';
import { type AccessLength, accessEnd, endDate, endDateTime, memberEnd } from './access-length';
import { LengthOptions } from './LengthOptions';
import { LevelOptions } from './LevelOptions';
import type { OwnerSharingProps } from './OwnerSharing';
import { changeAccessEnd, grantAccess, revokeAccess } from './sharing-requests';

/**
 * The people the account is shared with, each with a level and a length to
 * change and a way to revoke. Both selects show what the record says: the
 * change arrives with the reload, and after a refusal the old value simply stays.
 * The row names the end's time; the select, being narrow, only its date.
 */
export function MemberList({ account, api, busy, act }: OwnerSharingProps) {
  return (
    <ul class="member-list">
      {account.members.map((email) => {
        const level = memberLevel(account, email);
        const end = memberEnd(account, email);
        const shownLength = end === undefined ? 'revoked' : 'set';
        const chooseLevel = (event: Event) => {
          const select = event.currentTarget as HTMLSelectElement;
          const chosen = select.value as AccessLevel;
          select.value = level;
          // A new level keeps the end the member has.
          act(() => grantAccess(api, account, email, chosen, end));
        };
        const chooseLength = (event: Event) => {
          const select = event.currentTarget as HTMLSelectElement;
          const chosen = select.value as AccessLength;
          select.value = shownLength;
          act(() => changeAccessEnd(api, account, email, accessEnd(chosen, Date.now())));
        };
        return (
          <li key={email} class="member-row">
            <span class="member-address">
              {email}
              <small>Read-only</small>
              {end !== undefined && <small class="member-end">until {endDateTime(end)}</small>}
            </span>
            <label class="share-level">
              Access
              <select
                aria-label={`Access for ${email}`}
                value={level}
                disabled={busy}
                onChange={chooseLevel}
              >
                <LevelOptions hasCredentials={account.hasCredentials} />
              </select>
            </label>
            <label class="share-level">
              Length
              <select
                aria-label={`Access length for ${email}`}
                value={shownLength}
                disabled={busy}
                onChange={chooseLength}
              >
                {end !== undefined && <option value="set">Until {endDate(end)}</option>}
                <LengthOptions />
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
