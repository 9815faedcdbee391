// A verified user with accounts in the vault, made over the identity
// emulator's REST interface and the vault service's API, without the UI.
import { identityEmulatorAdmin, uniqueEmail } from '../../scripts/lib/identity-emulator-admin';

export interface VaultUser {
  readonly email: string;
  readonly password: string;
  readonly localId: string;
  readonly idToken: string;
}

export interface StoredAccount {
  readonly id: string;
  readonly name: string;
  readonly code: string;
  readonly expiresAt: number;
}

async function json<T>(response: Response, what: string): Promise<T> {
  if (!response.ok) throw new Error(`${what}: ${response.status} ${await response.text()}`);
  return (await response.json()) as T;
}

export function vaultUsers(emulatorOrigin: string, vaultOrigin: string) {
  const admin = identityEmulatorAdmin(emulatorOrigin);
  const vault = (user: VaultUser, path: string, init: RequestInit = {}) =>
    fetch(`${vaultOrigin}/api${path}`, {
      ...init,
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${user.idToken}` },
    });

  return {
    admin,
    /** A registered user whose e-mail is verified, announced to the vault service. */
    async verified(): Promise<VaultUser> {
      const email = uniqueEmail('owner');
      const password = 'secret-1';
      const signUp = await fetch(
        `${emulatorOrigin}/identitytoolkit.googleapis.com/v1/accounts:signUp?key=any`,
        {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ email, password, returnSecureToken: true }),
        },
      );
      const { localId } = await json<{ localId: string }>(signUp, 'signUp');
      await admin.update(localId, { emailVerified: true });
      // A fresh token carries the verified claim.
      const signIn = await fetch(
        `${emulatorOrigin}/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=any`,
        {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ email, password, returnSecureToken: true }),
        },
      );
      const { idToken } = await json<{ idToken: string }>(signIn, 'signIn');
      const user = { email, password, localId, idToken };
      await json(await vault(user, '/auth/register', { method: 'POST', body: '{}' }), 'register');
      return user;
    },

    async addAccount(user: VaultUser, name: string, secret: string): Promise<void> {
      const draft = {
        name,
        login: `${name.toLowerCase()}@example.com`,
        secret,
        category: 'Work',
        type: 'totp',
        algorithm: 'SHA1',
        digits: 6,
        period: 30,
      };
      await json(
        await vault(user, '/accounts', { method: 'POST', body: JSON.stringify(draft) }),
        'add account',
      );
    },

    /** The accounts with the codes the vault service gives right now. */
    async accounts(user: VaultUser): Promise<StoredAccount[]> {
      return json(await vault(user, '/accounts?includeCodes=true'), 'accounts');
    },

    /** The activity the vault service shows the user, newest first. */
    async events(user: VaultUser): Promise<{ action: string; account: string }[]> {
      return json(await vault(user, '/events'), 'events');
    },

    /** Any other request, as `user`; answers the JSON the vault service gives. */
    async send(user: VaultUser, method: string, path: string, body?: unknown): Promise<unknown> {
      const init = { method, body: body === undefined ? undefined : JSON.stringify(body) };
      return json(await vault(user, path, init), `${method} ${path}`);
    },

    async remove(user: VaultUser): Promise<void> {
      const response = await fetch(
        `${emulatorOrigin}/identitytoolkit.googleapis.com/v1/projects/demo-mossgate/accounts:delete`,
        {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', Authorization: 'Bearer owner' },
          body: JSON.stringify({ localId: user.localId }),
        },
      );
      await json(response, 'delete user');
    },
  };
}
