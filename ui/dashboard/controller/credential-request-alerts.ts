import type { VaultAccount } from '../../service';

/** One member's pending request for the login details of one of the user's own accounts. */
interface PendingRequest {
  readonly key: string;
  readonly member: string;
  readonly account: string;
}

export interface CredentialRequestAlertDependencies {
  /** Whether the person is looking at the window: then the dashboard itself shows the request. */
  readonly hasFocus: () => boolean;
  /** Shows the desktop notification; resolves with "activated" when it was clicked. */
  readonly notify: (member: string, account: string) => Promise<unknown>;
  /** A notification was clicked: the host has raised the window. */
  readonly onActivated: () => void;
}

function pendingRequests(accounts: readonly VaultAccount[]): PendingRequest[] {
  return accounts
    .filter((account) => !account.shared)
    .flatMap((account) =>
      (account.credentialRequests ?? []).map((member) => ({
        key: JSON.stringify([account.id, member]),
        member,
        account: account.name,
      })),
    );
}

/**
 * Desktop notifications of credential requests that arrive while the window
 * is not in use. Each loaded list of accounts is compared with the one before:
 * a request notifies once, when it first appears, and only if the window does
 * not have the focus then. The first list (what was waiting at sign-in) only
 * sets what is known. A request that was answered and is made again later is
 * a new one.
 */
export function createCredentialRequestAlerts(deps: CredentialRequestAlertDependencies) {
  let known: ReadonlySet<string> | undefined;

  return {
    /** Takes the accounts of a successful load. */
    loaded(accounts: readonly VaultAccount[]): void {
      const requests = pendingRequests(accounts);
      const before = known;
      known = new Set(requests.map((request) => request.key));
      if (before === undefined || deps.hasFocus()) return;
      for (const request of requests) {
        if (before.has(request.key)) continue;
        // Without a desktop host or notification daemon the dashboard still shows the request.
        deps.notify(request.member, request.account).then(
          (outcome) => {
            if (outcome === 'activated') deps.onActivated();
          },
          () => undefined,
        );
      }
    },
  };
}
