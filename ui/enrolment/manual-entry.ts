import {
  createAuthenticatorDraft,
  maxLoginLength,
  maxNameLength,
  type AuthenticatorDraft,
} from './authenticator-draft';
import { normalizeSetupKey } from './setup-key';
import { trimWhiteSpace } from './text-rules';

export const manualEntryMessages = {
  name: 'Enter the service or platform name (up to 60 characters).',
  login: 'Enter a username, email, or account label (up to 255 characters).',
} as const;

/** The add form's values, each as the field holds it. */
export interface ManualEntryValues {
  readonly name: string;
  readonly login: string;
  readonly secret: string;
  readonly category: string;
}

/**
 * The complete draft for the add form's values, or an Error with the
 * user-facing reason for the first value that cannot be saved.
 */
export function validateManualEntry(values: ManualEntryValues): AuthenticatorDraft {
  const name = trimWhiteSpace(values.name);
  if (name === '' || name.length > maxNameLength) throw new Error(manualEntryMessages.name);
  const login = trimWhiteSpace(values.login);
  if (login === '' || login.length > maxLoginLength) throw new Error(manualEntryMessages.login);
  const secret = normalizeSetupKey(values.secret);
  const category = values.category === 'Personal' ? 'Personal' : 'Work';
  return createAuthenticatorDraft({ name, login, secret, category });
}
