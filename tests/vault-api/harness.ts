// Starts the real mossgate-vault (the release build) beside a real identity
// emulator, both on free loopback ports with a temporary data folder, and
// offers the few helpers the API tests share.
export {
  startInstances,
  startVault,
  storeArgs,
  vaultBinary,
  type VaultProcess,
} from '../../scripts/lib/vault-service';
export { testsUsePostgres } from '../../scripts/lib/postgres';
export { uniqueEmail } from '../../scripts/lib/identity-emulator-admin';
import { execFile } from 'node:child_process';
import { rmSync } from 'node:fs';
import { expect } from 'vitest';
import {
  findSanitizerReport,
  startVault,
  vaultBinary,
  type VaultProcess,
} from '../../scripts/lib/vault-service';
import { startIdentityEmulator, type IdentityEmulator } from '../../scripts/lib/identity-emulator';

export const projectId = 'demo-mossgate';

export interface TestUser {
  email: string;
  uid: string;
  token: string;
}

/** The identity emulator's REST interface, as far as the tests need it. */
export class Identity {
  constructor(readonly emulator: IdentityEmulator) {}

  private url(path: string): string {
    return `${this.emulator.origin}/identitytoolkit.googleapis.com/v1/${path}`;
  }

  private async post(path: string, body: unknown, admin = false): Promise<Record<string, unknown>> {
    const response = await fetch(this.url(path), {
      method: 'POST',
      headers: {
        'Content-Type': 'application/json',
        ...(admin ? { Authorization: 'Bearer owner' } : {}),
      },
      body: JSON.stringify(body),
    });
    const json = (await response.json()) as Record<string, unknown>;
    if (!response.ok) throw new Error(`${path}: ${JSON.stringify(json)}`);
    return json;
  }

  /** A new user; verified unless asked otherwise. */
  async createUser(email: string, verified = true): Promise<TestUser> {
    const created = await this.post('accounts:signUp?key=any', {
      email,
      password: 'secret1',
      returnSecureToken: true,
    });
    const user = { email, uid: String(created.localId), token: String(created.idToken) };
    if (verified) await this.update(user.uid, { emailVerified: true });
    return user;
  }

  async update(uid: string, fields: Record<string, unknown>): Promise<void> {
    await this.post(
      `projects/${projectId}/accounts:update?key=any`,
      { localId: uid, ...fields },
      true,
    );
  }

  async deleteUser(user: TestUser): Promise<void> {
    await this.post('accounts:delete?key=any', { idToken: user.token });
  }

  /** Whether the provider still knows the token's user. */
  async exists(user: TestUser): Promise<boolean> {
    const response = await fetch(this.url('accounts:lookup?key=any'), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ idToken: user.token }),
    });
    return response.ok;
  }
}

export interface Answer {
  status: number;
  body: any; // eslint-disable-line @typescript-eslint/no-explicit-any
  text: string;
  headers: Headers;
}

/** One request to the vault as the client sends it (Content-Type always set). */
export async function call(
  origin: string,
  method: string,
  path: string,
  options: {
    token?: string;
    body?: unknown;
    rawBody?: string;
    headers?: Record<string, string>;
  } = {},
): Promise<Answer> {
  const response = await fetch(`${origin}/api${path}`, {
    method,
    headers: {
      'Content-Type': 'application/json',
      ...(options.token ? { Authorization: `Bearer ${options.token}` } : {}),
      ...options.headers,
    },
    body:
      options.rawBody ?? (options.body === undefined ? undefined : JSON.stringify(options.body)),
  });
  const text = await response.text();
  let body: unknown = {};
  try {
    body = text ? JSON.parse(text) : {};
  } catch {
    body = {};
  }
  return { status: response.status, body, text, headers: response.headers };
}

/** A valid new authenticator as the client's add dialog sends it. */
export function draft(fields: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    name: 'GitHub',
    login: 'octo@example.com',
    secret: 'JBSWY3DPEHPK3PXP',
    category: 'Work',
    type: 'totp',
    algorithm: 'SHA1',
    digits: 6,
    period: 30,
    ...fields,
  };
}

/** An emulator plus a vault; `stop` ends both and removes the data folder. */
export interface Stack {
  identity: Identity;
  vault: VaultProcess;
  stop(): Promise<void>;
}

export async function startStack(args: string[] = []): Promise<Stack> {
  const emulator = await startIdentityEmulator({ projectId });
  try {
    const vault = await startVault({ emulatorOrigin: emulator.origin, args });
    return {
      identity: new Identity(emulator),
      vault,
      stop: async () => {
        try {
          await vault.stop();
        } finally {
          rmSync(vault.dataDir, { recursive: true, force: true });
          await emulator.stop();
        }
      },
    };
  } catch (error) {
    await emulator.stop();
    throw error;
  }
}

/**
 * Adds accounts from four clients at once until `kill` has ended the service
 * (called once twenty adds are acknowledged); the ids of every add answered 201.
 */
export async function addUntilKilled(
  origin: string,
  token: string,
  kill: () => Promise<void>,
): Promise<string[]> {
  const acknowledged: string[] = [];
  let stop = false;
  const writer = async (client: number) => {
    for (let i = 0; !stop; i += 1) {
      try {
        const added = await call(origin, 'POST', '/accounts', {
          token,
          body: draft({ name: `k${client}-${i}` }),
        });
        if (added.status === 201) acknowledged.push(String(added.body.id));
      } catch {
        return; // the connection died with the process
      }
    }
  };
  const writers = [0, 1, 2, 3].map(writer);
  while (acknowledged.length < 20) await new Promise((resolve) => setTimeout(resolve, 10));
  await kill();
  stop = true;
  await Promise.all(writers);
  return acknowledged;
}

/** The ids of the accounts that `token`'s user sees through `origin`. */
export async function visibleIds(origin: string, token: string): Promise<Set<string>> {
  const listed = await call(origin, 'GET', '/accounts', { token });
  if (listed.status !== 200) throw new Error(`GET /accounts answered ${listed.status}`);
  return new Set((listed.body as { id: string }[]).map((account) => account.id));
}

export interface CommandRun {
  code: number | null;
  stdout: string;
  stderr: string;
}

/** Runs a maintenance command of mossgate-vault without blocking the requests the test sends meanwhile. */
export function vaultCommand(args: string[]): Promise<CommandRun> {
  return new Promise((resolve) => {
    execFile(vaultBinary, args, { encoding: 'utf8', timeout: 60_000 }, (error, stdout, stderr) => {
      expect(findSanitizerReport(stderr), stderr).toBeUndefined();
      const code = error ? (typeof error.code === 'number' ? error.code : null) : 0;
      resolve({ code, stdout, stderr });
    });
  });
}
