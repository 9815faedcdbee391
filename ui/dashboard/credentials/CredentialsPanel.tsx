import { useState } from 'preact/hooks';
import type { VaultAccount } from '../../service';
import type { PanelOperations } from '../panel-action';
import { CredentialForm } from './CredentialForm';
import { RemoveCredentials } from './RemoveCredentials';
import { useCredentialActions } from './use-credential-actions';
import { type CredentialLoad, type CredentialPatch, useCredentialSet } from './use-credential-set';
import { type PasswordMask, usePasswordMask } from './use-password-mask';

export interface CredentialsPanelProps extends PanelOperations {
  readonly account: VaultAccount;
}

/** The login details of one account: the owner's form, or a member's read-only view. */
export function CredentialsPanel(props: CredentialsPanelProps) {
  const [retries, setRetries] = useState(0);
  const mask = usePasswordMask();
  const { load, update } = useCredentialSet(props.api, props.account, retries, mask.hide);

  return (
    <div class="credentials-panel">
      <p class="credential-intro">
        {props.account.shared
          ? 'These login details are shared with you as read-only. The owner manages access.'
          : 'Save login details for this account. Credentials are encrypted in storage and shared only with people you choose.'}
      </p>
      {/* Every fetch starts the rest afresh: an error or a confirmation was about the details it replaces. */}
      <PanelContent
        key={load.generation}
        {...props}
        load={load}
        update={update}
        mask={mask}
        onRetry={() => setRetries((count) => count + 1)}
      />
    </div>
  );
}

interface PanelContentProps extends CredentialsPanelProps {
  readonly load: CredentialLoad;
  readonly update: (patch: CredentialPatch) => void;
  readonly mask: PasswordMask;
  readonly onRetry: () => void;
}

function PanelContent({ load, update, mask, onRetry, ...operations }: PanelContentProps) {
  const member = operations.account.shared;
  const actions = useCredentialActions({
    ...operations,
    values: load.values,
    update,
    hidePassword: mask.hide,
  });
  const error = load.loadError || actions.error;

  return (
    <>
      {error && (
        <p class="error" role="alert">
          {error}
        </p>
      )}
      {load.loading ? (
        <p class="credential-loading" role="status">
          Loading credentials…
        </p>
      ) : load.loadFailed ? (
        <button type="button" class="button secondary" onClick={onRetry}>
          Retry loading credentials
        </button>
      ) : (
        <CredentialForm
          values={load.values}
          readOnly={member}
          busy={actions.busy}
          passwordShown={mask.shown}
          onEdit={(values) => update({ values })}
          onTogglePassword={mask.toggle}
          onCopy={() => void actions.copy()}
          onSave={() => void actions.save()}
        />
      )}
      {member ? (
        <p class="form-note">The owner manages these credentials and who can access them.</p>
      ) : (
        load.saved && (
          <RemoveCredentials
            busy={actions.busy}
            confirming={actions.confirming}
            onConfirm={actions.confirmRemoval}
            onCancel={actions.cancelRemoval}
            onRemove={() => void actions.remove()}
          />
        )
      )}
    </>
  );
}
