// A stand-in for the identity provider where a test must script what the real
// emulator cannot do on demand: a delete that takes seconds, never answers, or
// is refused. It speaks the two operations the vault uses (accounts:lookup and
// accounts:delete, under the emulator's paths) on a free loopback port, and
// issues unsigned tokens as the emulator does.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import { freePort } from '../../scripts/lib/free-port';
import { type TestUser } from './harness';
import { idTokenClaims, unsignedToken } from './id-tokens';
import { answer, readJson, refusal } from './provider-replies';

/** How the provider answers one user's delete; accepted at once by default. */
export interface DeleteScript {
  delayMs?: number;
  /** An error name (e.g. CREDENTIAL_TOO_OLD_LOGIN_AGAIN) answered instead of deleting. */
  error?: string;
  status?: number;
}

interface Known {
  user: TestUser;
  deleted: boolean;
  script: DeleteScript;
  deleteAsked: Promise<void>;
  onDeleteAsked: () => void;
}

export class ScriptedIdentity {
  private readonly byToken = new Map<string, Known>();
  private readonly timers = new Set<NodeJS.Timeout>();
  private counter = 0;

  private constructor(
    readonly origin: string,
    private readonly server: ReturnType<typeof createServer>,
  ) {}

  static async start(): Promise<ScriptedIdentity> {
    const port = await freePort();
    const server = createServer();
    const identity = new ScriptedIdentity(`http://127.0.0.1:${port}`, server);
    server.on('request', (req, res) => void identity.serve(req, res));
    await new Promise<void>((resolve) => server.listen(port, '127.0.0.1', resolve));
    return identity;
  }

  /** A new user with a verified address and a token valid for an hour. */
  user(prefix: string): TestUser {
    this.counter += 1;
    const uid = `${prefix}-uid-${this.counter}`;
    const email = `${prefix}-${this.counter}@example.com`;
    const token = unsignedToken(idTokenClaims(uid, email));
    const user = { uid, email, token };
    let onDeleteAsked = () => {};
    const deleteAsked = new Promise<void>((resolve) => (onDeleteAsked = resolve));
    this.byToken.set(token, { user, deleted: false, script: {}, deleteAsked, onDeleteAsked });
    return user;
  }

  /** Scripts the answer to this user's next delete. */
  onDelete(user: TestUser, script: DeleteScript): void {
    this.known(user).script = script;
  }

  /** Resolves once the vault has asked to delete this user. */
  deleteAsked(user: TestUser): Promise<void> {
    return this.known(user).deleteAsked;
  }

  /** Whether the provider still has this user. */
  exists(user: TestUser): boolean {
    return !this.known(user).deleted;
  }

  async stop(): Promise<void> {
    for (const timer of this.timers) clearTimeout(timer);
    this.server.closeAllConnections();
    await new Promise<void>((resolve) => this.server.close(() => resolve()));
  }

  private known(user: TestUser): Known {
    const found = this.byToken.get(user.token);
    if (!found) throw new Error(`${user.email} is not a user of this provider`);
    return found;
  }

  private async serve(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const body = await readJson(req);
    const known = this.byToken.get(String(body.idToken));
    const operation = /\/v1\/(accounts:\w+)/.exec(req.url ?? '')?.[1];
    if (!known) return answer(res, 400, refusal(400, 'INVALID_ID_TOKEN'));
    if (known.deleted) return answer(res, 400, refusal(400, 'USER_NOT_FOUND'));
    if (operation === 'accounts:lookup') {
      const { uid, email } = known.user;
      return answer(res, 200, {
        kind: 'identitytoolkit#GetAccountInfoResponse',
        users: [{ localId: uid, email, emailVerified: true }],
      });
    }
    if (operation !== 'accounts:delete') return answer(res, 404, refusal(404, 'NOT_FOUND'));

    known.onDeleteAsked();
    const { delayMs = 0, error, status = 400 } = known.script;
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      if (error) return answer(res, status, refusal(status, error));
      known.deleted = true;
      answer(res, 200, { kind: 'identitytoolkit#DeleteAccountResponse' });
    }, delayMs);
    this.timers.add(timer);
  }
}
