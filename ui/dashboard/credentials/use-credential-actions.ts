import { useState } from 'preact/hooks';
import type { CredentialSet, VaultAccount } from '../../service';
import { useController } from '../controller-context';
import { type PanelOperations, usePanelAction } from '../panel-action';
import { emptyCredentials, removeCredentials, saveCredentials } from './credential-requests';
import type { CredentialPatch } from './use-credential-set';

export const credentialNotices = {
  saved: 'Credentials saved securely',
  copied: 'Password copied',
  removed: 'Credentials removed',
} as const;

interface ActionInputs extends PanelOperations {
  readonly account: Pick<VaultAccount, 'id' | 'shared'>;
  readonly values: CredentialSet;
  readonly update: (patch: CredentialPatch) => void;
  readonly hidePassword: () => void;
}

/** Save, copy and removal of one panel, one at a time through the panel's action wrapper. */
export function useCredentialActions(inputs: ActionInputs) {
  const { account, values, update, hidePassword, api, refresh, notify } = inputs;
  const { copyText } = useController();
  const { busy, error, run } = usePanelAction();
  const [confirming, setConfirming] = useState(false);

  const save = () =>
    run(async () => {
      await saveCredentials(api, account.id, values);
      update({ saved: true });
      hidePassword();
      await refresh();
      notify(credentialNotices.saved);
    });

  const copy = () =>
    run(async () => {
      await copyText(values.password);
      notify(credentialNotices.copied);
    });

  const remove = () =>
    run(async () => {
      await removeCredentials(api, account.id);
      update({ values: emptyCredentials, saved: false });
      hidePassword();
      setConfirming(false);
      await refresh();
      notify(credentialNotices.removed);
    });

  return {
    busy,
    error,
    confirming,
    // Members may look and copy; only owners store anything.
    save: account.shared ? () => undefined : save,
    copy,
    remove,
    confirmRemoval: () => setConfirming(true),
    cancelRemoval: () => setConfirming(false),
  };
}
