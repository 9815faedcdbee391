import { useId, useState } from 'preact/hooks';
import type { AccessLevel } from './access-levels';
import { type AccessLength, accessEnd } from './access-length';
import { LengthOptions } from './LengthOptions';
import { LevelOptions } from './LevelOptions';
import type { OwnerSharingProps } from './OwnerSharing';
import { grantAccess } from './sharing-requests';

/** Shares the account with one more person; what was typed stays until the grant succeeds. */
export function AddPersonForm({ account, api, busy, act }: OwnerSharingProps) {
  const [email, setEmail] = useState('');
  const [chosen, setChosen] = useState<AccessLevel>('tokens');
  const [length, setLength] = useState<AccessLength>('revoked');
  const id = useId();
  // Once the login details are gone, "both" is no longer on offer, whatever was chosen before.
  const access = account.hasCredentials ? chosen : 'tokens';

  const submit = (event: Event) => {
    event.preventDefault();
    act(async () => {
      // The end counts from the moment of sharing, not from when the length was chosen.
      const notice = await grantAccess(api, account, email, access, accessEnd(length, Date.now()));
      setEmail('');
      setChosen('tokens');
      setLength('revoked');
      return notice;
    });
  };

  return (
    <form class="share-form" onSubmit={submit}>
      <label for={`${id}-email`}>Add a person</label>
      <input
        id={`${id}-email`}
        name="email"
        type="email"
        required
        maxLength={254}
        disabled={busy}
        placeholder="sam.rivera@yourcompany.com"
        value={email}
        onInput={(event) => setEmail(event.currentTarget.value)}
      />
      <label for={`${id}-access`}>Share</label>
      <select
        id={`${id}-access`}
        name="access"
        value={access}
        disabled={busy}
        onChange={(event) => setChosen(event.currentTarget.value as AccessLevel)}
      >
        <LevelOptions hasCredentials={account.hasCredentials} />
      </select>
      <label for={`${id}-length`}>For how long</label>
      <select
        id={`${id}-length`}
        name="length"
        value={length}
        disabled={busy}
        onChange={(event) => setLength(event.currentTarget.value as AccessLength)}
      >
        <LengthOptions />
      </select>
      {!account.hasCredentials && <p class="form-note">Add credentials to enable sharing both.</p>}
      <button type="submit" class="button primary full" disabled={busy}>
        Share read-only access
      </button>
      <p class="form-note">
        Recipients sign in with their verified email. Requests appear here for your approval; no
        email is sent.
      </p>
    </form>
  );
}
