import { describe, expect, it } from 'vitest';
import { ServiceError } from './service-error';
import { type VaultRequest, loadVaultSnapshot } from './vault-snapshot';

const account = (id: string, extra: object = {}) => ({
  id,
  name: `Service ${id}`,
  login: 'me',
  category: 'Work',
  members: [],
  shared: false,
  ...extra,
});

/** Answers by path from a table; a function entry can fail or wait. */
function requestFrom(table: Record<string, unknown | (() => Promise<unknown>)>) {
  const asked: string[] = [];
  const request: VaultRequest = async (path) => {
    asked.push(path);
    const entry = table[path];
    if (typeof entry === 'function') return (entry as () => Promise<unknown>)();
    if (entry === undefined) throw new ServiceError('Not found.', 404);
    return entry;
  };
  return { request, asked };
}

describe('loadVaultSnapshot', () => {
  it('fetches codes only for records without one, in the service’s order', async () => {
    const { request, asked } = requestFrom({
      '/accounts?includeCodes=true': [
        account('a', { code: '123456', expiresAt: 30_000 }),
        account('b', { code: null, expiresAt: 0 }),
        account('c/d'),
        account('e'),
      ],
      '/accounts/c%2Fd/code': { code: '654321', expiresAt: 60_000 },
      '/accounts/e/code': () =>
        Promise.reject(new ServiceError('Unable to complete this request.', 500)),
      '/events': [{ id: 'e1' }],
    });
    const { accounts, events } = await loadVaultSnapshot(request);

    expect(asked.filter((path) => path.endsWith('/code'))).toEqual([
      '/accounts/c%2Fd/code',
      '/accounts/e/code',
    ]);
    expect(
      accounts.status === 'fulfilled' && accounts.value.map((a) => [a.id, a.code, a.expiresAt]),
    ).toEqual([
      ['a', '123456', 30_000],
      ['b', null, 0],
      ['c/d', '654321', 60_000],
      ['e', null, 0],
    ]);
    expect(events).toEqual({ status: 'fulfilled', value: [{ id: 'e1' }] });
  });

  it('fails the accounts half on a 401 for any code while the events half reports its own', async () => {
    const lost = new ServiceError('Sign in again to continue.', 401);
    const { request } = requestFrom({
      '/accounts?includeCodes=true': [account('a'), account('b', { code: '1', expiresAt: 1 })],
      '/accounts/a/code': () => Promise.reject(lost),
      '/events': [],
    });
    const reported: string[] = [];
    const snapshot = await loadVaultSnapshot(request, {
      onAccounts: (outcome) => reported.push(`accounts ${outcome.status}`),
      onEvents: (outcome) => reported.push(`events ${outcome.status}`),
    });
    expect(snapshot.accounts).toEqual({ status: 'rejected', reason: lost });
    expect(snapshot.events.status).toBe('fulfilled');
    expect(reported.sort()).toEqual(['accounts rejected', 'events fulfilled']);
  });

  it('reports each half the moment it settles', async () => {
    let releaseEvents: (value: unknown) => void = () => undefined;
    const { request } = requestFrom({
      '/accounts?includeCodes=true': [],
      '/events': () => new Promise((resolve) => (releaseEvents = resolve)),
    });
    const reported: string[] = [];
    const loading = loadVaultSnapshot(request, {
      onAccounts: () => reported.push('accounts'),
      onEvents: () => reported.push('events'),
    });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(reported).toEqual(['accounts']);
    releaseEvents([]);
    await loading;
    expect(reported).toEqual(['accounts', 'events']);
  });

  it('keeps the cards when the activity list fails', async () => {
    const { request } = requestFrom({
      '/accounts?includeCodes=true': [account('a', { code: '1', expiresAt: 1 })],
    });
    const snapshot = await loadVaultSnapshot(request);
    expect(snapshot.accounts.status).toBe('fulfilled');
    expect(snapshot.events).toMatchObject({ status: 'rejected', reason: { status: 404 } });
  });
});
