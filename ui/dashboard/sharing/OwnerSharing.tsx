import type { VaultAccount, VaultRequest } from '../../service';
import { AddPersonForm } from './AddPersonForm';
import { CredentialRequests } from './CredentialRequests';
import { MemberList } from './MemberList';
import type { RunSharing } from './SharingPanel';

export interface OwnerSharingProps {
  readonly account: VaultAccount;
  readonly api: VaultRequest;
  readonly busy: boolean;
  readonly act: RunSharing;
  readonly openCredentials: () => void;
}

/** The owner's side: open requests first, then who has access, then a way to add someone. */
export function OwnerSharing(props: OwnerSharingProps) {
  return (
    <>
      <CredentialRequests {...props} />
      <MemberList {...props} />
      <AddPersonForm {...props} />
    </>
  );
}
