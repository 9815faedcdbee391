import { ArrowLeft, ArrowRight, Check } from 'lucide-preact';
import { useRef } from 'preact/hooks';
import type { AddDialogModel } from './add-dialog-model';
import { maxLoginLength, maxNameLength } from './authenticator-draft';
import type { EnrolmentForm, EnrolmentState } from './enrolment-state';
import { useFocusWhenLost } from './use-focus-when-lost';

const suggestedServices = [
  'Google',
  'Microsoft',
  'GitHub',
  'Facebook',
  'Amazon',
  'Notion',
  'Figma',
];

interface ReviewStepProps {
  state: EnrolmentState;
  model: AddDialogModel;
}

/** The form that shows what a QR held, or takes what is typed, and saves it. */
export function ReviewStep({ state, model }: ReviewStepProps) {
  const { form, readFromQr, busy, error } = state;
  const formRef = useRef<HTMLFormElement>(null);
  // The first thing left to do: a field still empty, else saving.
  useFocusWhenLost(() => {
    const inputs = [...(formRef.current?.querySelectorAll('input') ?? [])];
    return (
      inputs.find((input) => !input.value) ??
      formRef.current?.querySelector<HTMLElement>('button[type="submit"]')
    );
  });
  const edit = (field: keyof EnrolmentForm) => (event: Event) =>
    model.setField(field, (event.currentTarget as HTMLInputElement | HTMLSelectElement).value);

  return (
    <form
      ref={formRef}
      class="modal-body setup-review"
      onSubmit={(event) => {
        event.preventDefault();
        void model.save();
      }}
    >
      <button type="button" class="setup-back" disabled={busy} onClick={model.scanAnother}>
        <ArrowLeft size={16} aria-hidden="true" />
        Scan another QR
      </button>
      <p>
        {readFromQr
          ? 'Review the details we found. Fill in anything missing, and correct the service or username if needed.'
          : 'Enter the service, your account label, and the authenticator setup key.'}
      </p>
      {readFromQr && (
        <p class="setup-found">
          <Check size={16} aria-hidden="true" />
          QR read — ready for your review
        </p>
      )}
      <label class="setup-field">
        Service or platform
        <input
          type="text"
          name="name"
          placeholder="e.g. Google, Microsoft, or your service"
          maxLength={maxNameLength}
          required
          autocomplete="off"
          list="setup-services"
          value={form.name}
          onInput={edit('name')}
        />
      </label>
      <datalist id="setup-services">
        {suggestedServices.map((service) => (
          <option key={service} value={service} />
        ))}
      </datalist>
      <label class="setup-field">
        Username, email, or account label
        <input
          type="text"
          name="login"
          placeholder="e.g. alex@example.com"
          maxLength={maxLoginLength}
          required
          autocomplete="off"
          value={form.login}
          onInput={edit('login')}
        />
      </label>
      <label class="setup-field">
        Authenticator setup key
        <input
          type="password"
          name="secret"
          placeholder="Base32 setup key"
          required
          autocomplete="off"
          spellcheck={false}
          value={form.secret}
          onInput={edit('secret')}
        />
      </label>
      <label class="setup-field">
        Collection
        <select name="category" value={form.category} onChange={edit('category')}>
          <option value="Work">Work</option>
          <option value="Personal">Personal</option>
        </select>
      </label>
      <p class="setup-supported">TOTP · SHA-1 · 6 digits · every 30 seconds</p>
      {error && (
        <p class="error" role="alert">
          {error}
        </p>
      )}
      <button type="submit" class="button primary full" disabled={busy}>
        {busy ? 'Saving…' : 'Save authenticator'}
        <ArrowRight size={16} aria-hidden="true" />
      </button>
    </form>
  );
}
