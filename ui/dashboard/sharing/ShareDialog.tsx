import type { VaultAccount } from '../../service';
import { useController } from '../controller-context';
import { SharingPanel } from './SharingPanel';

/** The share dialog's body; an account that has left the list leaves nothing to act on. */
export function ShareDialog({ account }: { account: VaultAccount | undefined }) {
  const { api, refresh, notify, openCredentialsPage } = useController();
  if (!account) return <p role="status">This account is no longer available.</p>;
  return (
    <SharingPanel
      key={account.id}
      account={account}
      api={api}
      refresh={refresh}
      notify={notify}
      openCredentials={() => openCredentialsPage(account.id)}
    />
  );
}
