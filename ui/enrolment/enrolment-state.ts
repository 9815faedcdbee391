import type { AuthenticatorDraft } from './authenticator-draft';

export type CameraState = 'idle' | 'requesting' | 'active';

/** What the review form edits: every value as text, as the fields hold it. */
export interface EnrolmentForm {
  readonly name: string;
  readonly login: string;
  readonly secret: string;
  readonly category: string;
}

/** One open add dialog: the step shown, the form, and what scanning and saving are doing. */
export interface EnrolmentState {
  readonly view: 'scan' | 'review';
  readonly form: EnrolmentForm;
  readonly readFromQr: boolean;
  readonly busy: boolean;
  readonly error: string;
  readonly camera: CameraState;
}

export const emptyForm: EnrolmentForm = { name: '', login: '', secret: '', category: 'Work' };

export const initialEnrolmentState: EnrolmentState = {
  view: 'scan',
  form: emptyForm,
  readFromQr: false,
  busy: false,
  error: '',
  camera: 'idle',
};

export type EnrolmentUpdate = (patch: Partial<EnrolmentState>) => void;

/** The review form filled from a QR code's draft. */
export function formFromDraft(draft: AuthenticatorDraft): EnrolmentForm {
  return { name: draft.name, login: draft.login, secret: draft.secret, category: draft.category };
}
