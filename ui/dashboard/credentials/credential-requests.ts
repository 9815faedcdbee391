import type { CredentialSet, VaultRequest } from '../../service';

export const emptyCredentials: CredentialSet = { username: '', password: '', notes: '' };

export const nothingToSave = 'Enter a username, password, or notes before saving.';

const credentialsPath = (id: string) => `/accounts/${encodeURIComponent(id)}/credentials`;

const text = (value: unknown) => (typeof value === 'string' ? value : '');

/** The login details the vault holds for an account, or null when none are saved. */
export async function fetchCredentials(
  api: VaultRequest,
  id: string,
): Promise<CredentialSet | null> {
  const answer = (await api(credentialsPath(id), { method: 'GET' })) as {
    credentials?: Partial<CredentialSet> | null;
  } | null;
  const credentials = answer?.credentials;
  if (!credentials) return null;
  // The form binds these to inputs, which cannot hold anything but text.
  return {
    username: text(credentials.username),
    password: text(credentials.password),
    notes: text(credentials.notes),
  };
}

/**
 * Whether a set holds anything worth storing. The password is not trimmed:
 * a password of spaces is still a password, a username of spaces is nothing.
 */
export function hasSomethingToSave({ username, password, notes }: CredentialSet): boolean {
  return username.trim() !== '' || password !== '' || notes.trim() !== '';
}

/** Stores the set exactly as typed; refuses an empty one before asking the vault. */
export async function saveCredentials(
  api: VaultRequest,
  id: string,
  { username, password, notes }: CredentialSet,
): Promise<void> {
  if (!hasSomethingToSave({ username, password, notes })) throw new Error(nothingToSave);
  await api(credentialsPath(id), {
    method: 'POST',
    body: JSON.stringify({ username, password, notes }),
  });
}

/** Deletes the saved set; the vault also withdraws every member's access to it. */
export async function removeCredentials(api: VaultRequest, id: string): Promise<void> {
  await api(credentialsPath(id), { method: 'DELETE' });
}
