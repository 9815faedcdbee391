import { decideRequest } from './sharing-requests';
import type { OwnerSharingProps } from './OwnerSharing';

/** Members asking for the login details; approving waits until there are details to share. */
export function CredentialRequests({
  account,
  api,
  busy,
  act,
  openCredentials,
}: OwnerSharingProps) {
  const requests = account.credentialRequests ?? [];
  if (requests.length === 0) return null;
  const decide = (email: string, approve: boolean) =>
    act(() => decideRequest(api, account, email, approve));
  return (
    <section class="credential-sharing" aria-labelledby={`requests-${account.id}`}>
      <h3 id={`requests-${account.id}`}>Credential requests</h3>
      {!account.hasCredentials && (
        <p class="credential-missing">
          Save credentials before approving a request.{' '}
          <button type="button" class="text-button" onClick={openCredentials}>
            Add credentials
          </button>
        </p>
      )}
      {requests.map((email) => (
        <div key={email} class="credential-request">
          <strong>{email}</strong>
          <p>Requests read-only access to credentials.</p>
          <div class="credential-actions">
            <button
              type="button"
              class="button primary"
              disabled={busy || !account.hasCredentials}
              onClick={() => decide(email, true)}
            >
              Approve
            </button>
            <button
              type="button"
              class="button secondary"
              disabled={busy}
              onClick={() => decide(email, false)}
            >
              Decline
            </button>
          </div>
        </div>
      ))}
    </section>
  );
}
