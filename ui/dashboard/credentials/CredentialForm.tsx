import type { CredentialSet } from '../../service';

export const fieldLimits = { username: 255, password: 1024, notes: 4000 } as const;

interface CredentialFormProps {
  readonly values: CredentialSet;
  /** Members see the details read-only and get no save button. */
  readonly readOnly: boolean;
  readonly busy: boolean;
  readonly passwordShown: boolean;
  readonly onEdit: (values: CredentialSet) => void;
  readonly onTogglePassword: () => void;
  readonly onCopy: () => void;
  readonly onSave: () => void;
}

/** The username, password and notes of one account, with show, copy and save. */
export function CredentialForm(props: CredentialFormProps) {
  const { values, readOnly, busy, passwordShown } = props;
  const edit = (field: keyof CredentialSet) => (event: Event) =>
    props.onEdit({
      ...values,
      [field]: (event.currentTarget as HTMLInputElement | HTMLTextAreaElement).value,
    });

  return (
    <form
      class="credential-form"
      autocomplete="off"
      onSubmit={(event) => {
        event.preventDefault();
        props.onSave();
      }}
    >
      <fieldset disabled={busy}>
        <label class="credential-field">
          Username or email
          <input
            type="text"
            name="username"
            autocomplete="off"
            maxLength={fieldLimits.username}
            readOnly={readOnly}
            value={values.username}
            onInput={edit('username')}
          />
        </label>
        <label class="credential-field">
          Password
          <input
            type={passwordShown ? 'text' : 'password'}
            name="password"
            autocomplete="new-password"
            maxLength={fieldLimits.password}
            readOnly={readOnly}
            value={values.password}
            onInput={edit('password')}
          />
        </label>
        <div class="credential-actions">
          <button
            type="button"
            class="button secondary"
            aria-pressed={passwordShown}
            onClick={props.onTogglePassword}
          >
            {passwordShown ? 'Hide password' : 'Show password'}
          </button>
          <button
            type="button"
            class="button secondary"
            disabled={values.password === ''}
            onClick={props.onCopy}
          >
            Copy password
          </button>
        </div>
        <label class="credential-field">
          Notes
          <textarea
            name="notes"
            rows={4}
            maxLength={fieldLimits.notes}
            readOnly={readOnly}
            value={values.notes}
            onInput={edit('notes')}
          />
        </label>
        {!readOnly && (
          <button type="submit" class="button primary full">
            {busy ? 'Please wait…' : 'Save credentials'}
          </button>
        )}
      </fieldset>
    </form>
  );
}
