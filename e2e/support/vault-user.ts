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
  readonly login: string;
  readonly category: string;
  readonly code: string;
  readonly expiresAt: number;
  readonly nextCode: string;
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

    /**
     * Every kind of card for `owner`: accounts `names` of their own, the first
     * with login details and shared codes-only with `member`, who asks for
     * those details; and "Notion" of `sharer`'s, shared codes-only with them.
     */
    async everyCardKind(
      owner: VaultUser,
      names: readonly string[],
      people: { member: VaultUser; sharer: VaultUser; notes?: string },
    ): Promise<void> {
      const { member, sharer, notes = '' } = people;
      for (const name of names) await this.addAccount(owner, name, 'JBSWY3DPEHPK3PXP');
      await this.addAccount(sharer, 'Notion', 'JBSWY3DPEHPK3PXP');
      const first = (await this.accounts(owner)).find((account) => account.name === names[0]);
      const [notion] = await this.accounts(sharer);
      await this.send(owner, 'POST', `/accounts/${first?.id}/credentials`, {
        username: 'octo',
        password: 'not-a-real-password',
        notes,
      });
      await this.send(owner, 'POST', `/accounts/${first?.id}/grants`, {
        email: member.email,
        access: 'tokens',
      });
      await this.send(member, 'POST', `/accounts/${first?.id}/credential-requests`);
      await this.send(sharer, 'POST', `/accounts/${notion?.id}/grants`, {
        email: owner.email,
        access: 'tokens',
      });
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
