import { isSessionLoss } from './service-error';
import type { VaultRequestOptions } from './vault-request';
import type { ActivityEvent, VaultAccount } from './vault-records';

/** A request with the caller's session bound in, as `callVaultService` makes it. */
export type VaultRequest = (path: string, options?: VaultRequestOptions) => Promise<unknown>;

export interface VaultSnapshot {
  readonly accounts: PromiseSettledResult<VaultAccount[]>;
  readonly events: PromiseSettledResult<ActivityEvent[]>;
}

export interface SnapshotListeners {
  readonly onAccounts?: (outcome: PromiseSettledResult<VaultAccount[]>) => void;
  readonly onEvents?: (outcome: PromiseSettledResult<ActivityEvent[]>) => void;
}

/**
 * Loads the accounts with their codes and the activity list in parallel and
 * reports each half the moment it settles, so the cards never wait for the
 * activity list. A failed half does not stop the other.
 */
export async function loadVaultSnapshot(
  request: VaultRequest,
  { onAccounts, onEvents }: SnapshotListeners = {},
): Promise<VaultSnapshot> {
  const [accounts, events] = await Promise.all([
    settle(loadAccounts(request), onAccounts),
    settle(
      request('/events').then((list) => asList<ActivityEvent>(list)),
      onEvents,
    ),
  ]);
  return { accounts, events };
}

async function loadAccounts(request: VaultRequest): Promise<VaultAccount[]> {
  const accounts = asList<VaultAccount>(await request('/accounts?includeCodes=true'));
  return Promise.all(accounts.map((account) => withCode(request, account)));
}

/** Records that came without a code fetch their own; only a lost session fails the list. */
async function withCode(request: VaultRequest, account: VaultAccount): Promise<VaultAccount> {
  if ('code' in account && 'expiresAt' in account) return account;
  try {
    const code = await request(`/accounts/${encodeURIComponent(account.id)}/code`);
    return { ...account, ...(code as Partial<VaultAccount>) };
  } catch (error) {
    if (isSessionLoss(error)) throw error;
    return { ...account, code: null, expiresAt: 0 };
  }
}

function asList<T>(answer: unknown): T[] {
  if (!Array.isArray(answer)) throw new Error('Unable to complete this request.');
  return answer as T[];
}

async function settle<T>(
  work: Promise<T>,
  listener: ((outcome: PromiseSettledResult<T>) => void) | undefined,
): Promise<PromiseSettledResult<T>> {
  const outcome: PromiseSettledResult<T> = await work.then(
    (value) => ({ status: 'fulfilled', value }),
    (reason: unknown) => ({ status: 'rejected', reason }),
  );
  listener?.(outcome);
  return outcome;
}
