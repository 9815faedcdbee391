import { useCallback, useEffect, useState } from 'preact/hooks';
import type { CredentialSet, VaultAccount, VaultRequest } from '../../service';
import { failureMessage } from '../controller/failure-message';
import { emptyCredentials, fetchCredentials } from './credential-requests';

export interface CredentialLoad {
  /** Rises at every fetch; what was shown about an earlier answer is keyed to it. */
  readonly generation: number;
  readonly values: CredentialSet;
  /** The vault holds login details for the account. */
  readonly saved: boolean;
  readonly loading: boolean;
  readonly loadFailed: boolean;
  readonly loadError: string;
}

export type CredentialPatch = Partial<Pick<CredentialLoad, 'values' | 'saved'>>;

type FetchTriggers = Pick<VaultAccount, 'id' | 'shared' | 'canViewCredentials' | 'hasCredentials'>;

/**
 * The login details of one account, fetched when the panel appears and again
 * whenever the account's access flags change (a reload after the first save or
 * a removal, a member gaining or losing access) or a retry is asked for. Only
 * the latest fetch of a panel that is still shown may set anything.
 */
export function useCredentialSet(
  api: VaultRequest,
  account: FetchTriggers,
  retries: number,
  onReset: () => void,
) {
  const [load, setLoad] = useState<CredentialLoad>({
    generation: 0,
    values: emptyCredentials,
    saved: false,
    loading: true,
    loadFailed: false,
    loadError: '',
  });
  const { id, shared, canViewCredentials, hasCredentials } = account;

  useEffect(() => {
    let latest = true;
    onReset();
    setLoad((previous) => ({
      generation: previous.generation + 1,
      values: emptyCredentials,
      saved: false,
      loading: true,
      loadFailed: false,
      loadError: '',
    }));
    fetchCredentials(api, id).then(
      (credentials) => {
        if (!latest) return;
        setLoad((previous) => ({
          ...previous,
          values: credentials ?? emptyCredentials,
          saved: credentials !== null,
          loading: false,
        }));
      },
      (reason: unknown) => {
        if (!latest) return;
        const loadError = failureMessage(reason);
        setLoad((previous) => ({ ...previous, loadError, loadFailed: true, loading: false }));
      },
    );
    return () => {
      latest = false;
    };
    // The fetch follows these triggers only; the request function and the
    // reset callback are the same for the whole life of the panel.
  }, [id, shared, canViewCredentials, hasCredentials, retries]);

  const update = useCallback((patch: CredentialPatch) => {
    setLoad((previous) => ({ ...previous, ...patch }));
  }, []);

  return { load, update };
}
