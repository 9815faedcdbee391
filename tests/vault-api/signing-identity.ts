// A stand-in for Firebase Authentication as the released service meets it:
// it signs ID tokens with RS256 under RSA keys that `openssl` makes, publishes
// their self-signed certificates as Google does (a JSON object of key id →
// PEM, with a Cache-Control max-age), and answers accounts:lookup and
// accounts:delete under the paths that --identity-endpoint stands in for, all
// on a free loopback port. It counts what it is asked, and tests script it:
// rotate keys, go down, disable, delete or revoke a user.
import { execFile } from 'node:child_process';
import { createPrivateKey, sign, verify, type KeyObject } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { freePort } from '../../scripts/lib/free-port';
import type { TestUser } from './harness';
import { claimsOf, headerOf, idTokenClaims, signedPart } from './id-tokens';
import { answer, readJson, refusal } from './provider-replies';

const run = promisify(execFile);

/** What an endpoint does instead of answering: 503, or a connection dropped unanswered. */
export type Outage = 'none' | 'unavailable' | 'dropped';

export interface SigningKey {
  id: string;
  privateKey: KeyObject;
  certificate: string;
}

interface Account {
  email: string;
  disabled: boolean;
  deleted: boolean;
  /** Seconds since the epoch before which sign-ins were revoked. */
  validSince?: number;
}

export class SigningIdentity {
  /** accounts:lookup requests, and certificate fetches, answered or not. */
  lookups = 0;
  certificateFetches = 0;
  /** The certificate answer's max-age. */
  maxAgeSeconds = 3600;
  certificatesOutage: Outage = 'none';
  lookupOutage: Outage = 'none';
  /** The keys whose certificates are published; the last one signs new tokens. */
  published: SigningKey[] = [];

  private readonly accounts = new Map<string, Account>();
  private counter = 0;

  private constructor(
    readonly origin: string,
    readonly apiKey: string,
    private readonly folder: string,
    private readonly server: ReturnType<typeof createServer>,
  ) {}

  static async start(apiKey = 'test'): Promise<SigningIdentity> {
    const port = await freePort();
    const server = createServer();
    const folder = mkdtempSync(join(tmpdir(), 'mossgate-signing-identity-'));
    const identity = new SigningIdentity(`http://127.0.0.1:${port}`, apiKey, folder, server);
    identity.published.push(await identity.makeKey());
    server.on('request', (req, res) => void identity.serve(req, res));
    await new Promise<void>((resolve) => server.listen(port, '127.0.0.1', resolve));
    return identity;
  }

  /** The flags that point the released service at this stand-in. */
  vaultArgs(): string[] {
    return [
      '--api-key',
      this.apiKey,
      '--identity-certificates',
      `${this.origin}/certs`,
      '--identity-endpoint',
      this.origin,
    ];
  }

  /** A new RSA-2048 key and its self-signed certificate, published or not. */
  async makeKey(): Promise<SigningKey> {
    this.counter += 1;
    const id = `key-${this.counter}`;
    const [keyFile, certificateFile] = [join(this.folder, `${id}.key`), join(this.folder, id)];
    const subject = '/CN=securetoken.system.gserviceaccount.com';
    await run('openssl', [
      ...['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-sha256', '-days', '2'],
      ...['-subj', subject, '-keyout', keyFile, '-out', certificateFile],
    ]);
    return {
      id,
      privateKey: createPrivateKey(readFileSync(keyFile)),
      certificate: readFileSync(certificateFile, 'utf8'),
    };
  }

  /** Publishes a new key beside the others and signs new tokens with it; its id. */
  async rotate(): Promise<string> {
    const key = await this.makeKey();
    this.published.push(key);
    return key.id;
  }

  /** A new user with a verified address, and a token signed now with the newest key. */
  user(prefix = 'user'): TestUser {
    this.counter += 1;
    const uid = `${prefix}-uid-${this.counter}`;
    const email = `${prefix}-${this.counter}@example.com`;
    this.accounts.set(uid, { email, disabled: false, deleted: false });
    return { uid, email, token: this.token(uid) };
  }

  /**
   * A token for `uid` with `changes` to its claims, signed by `key` (the
   * newest published one by default) and naming `header.kid`, or signed
   * however `signature` says.
   */
  token(
    uid: string,
    options: {
      changes?: Record<string, unknown>;
      key?: SigningKey;
      header?: Record<string, unknown>;
      signature?: (text: string) => string;
    } = {},
  ): string {
    const key = options.key ?? this.newest();
    const header = { alg: 'RS256', kid: key.id, typ: 'JWT', ...options.header };
    const email = this.accounts.get(uid)?.email ?? `${uid}@example.com`;
    const text = signedPart(header, idTokenClaims(uid, email, options.changes));
    const signature =
      options.signature?.(text) ??
      sign('sha256', Buffer.from(text), key.privateKey).toString('base64url');
    return `${text}.${signature}`;
  }

  disable(user: TestUser): void {
    this.account(user).disabled = true;
  }

  remove(user: TestUser): void {
    this.account(user).deleted = true;
  }

  /** Revokes the user's sign-ins before `atSeconds` (now by default), as the Admin SDK does. */
  revoke(user: TestUser, atSeconds = Math.floor(Date.now() / 1000)): void {
    this.account(user).validSince = atSeconds;
  }

  async stop(): Promise<void> {
    this.server.closeAllConnections();
    await new Promise<void>((resolve) => this.server.close(() => resolve()));
    rmSync(this.folder, { recursive: true, force: true });
  }

  private newest(): SigningKey {
    const key = this.published.at(-1);
    if (!key) throw new Error('no key is published');
    return key;
  }

  private account(user: TestUser): Account {
    const found = this.accounts.get(user.uid);
    if (!found) throw new Error(`${user.email} is not a user of this provider`);
    return found;
  }

  /** The published key that signed `token`, if one did. */
  private signerOf(token: string): SigningKey | undefined {
    const [header = '', payload = '', signature = ''] = token.split('.');
    const key = this.published.find((candidate) => candidate.id === headerOf(token).kid);
    const genuine =
      key &&
      verify(
        'sha256',
        Buffer.from(`${header}.${payload}`),
        key.certificate,
        Buffer.from(signature, 'base64url'),
      );
    return genuine ? key : undefined;
  }

  private async serve(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const url = new URL(req.url ?? '/', this.origin);
    if (req.method === 'GET' && url.pathname === '/certs') {
      this.certificateFetches += 1;
      if (this.failed(this.certificatesOutage, res)) return;
      const document = Object.fromEntries(this.published.map((key) => [key.id, key.certificate]));
      res.writeHead(200, {
        'Content-Type': 'application/json; charset=UTF-8',
        'Cache-Control': `public, max-age=${this.maxAgeSeconds}, must-revalidate, no-transform`,
      });
      res.end(JSON.stringify(document));
      return;
    }
    const operation = /^\/v1\/(accounts:(?:lookup|delete))$/.exec(url.pathname)?.[1];
    if (req.method !== 'POST' || !operation) return answer(res, 404, refusal(404, 'NOT_FOUND'));
    const body = await readJson(req);
    if (operation === 'accounts:lookup') this.lookups += 1;
    if (this.failed(this.lookupOutage, res)) return;
    if (url.searchParams.get('key') !== this.apiKey)
      return answer(res, 400, refusal(400, 'API key not valid. Please pass a valid API key.'));

    const token = String(body.idToken);
    if (!this.signerOf(token)) return answer(res, 400, refusal(400, 'INVALID_ID_TOKEN'));
    const uid = String(claimsOf(token).sub);
    const account = this.accounts.get(uid);
    if (!account || account.deleted) return answer(res, 400, refusal(400, 'USER_NOT_FOUND'));
    if (account.disabled) return answer(res, 400, refusal(400, 'USER_DISABLED'));
    if (operation === 'accounts:delete') {
      account.deleted = true;
      return answer(res, 200, { kind: 'identitytoolkit#DeleteAccountResponse' });
    }
    return answer(res, 200, {
      kind: 'identitytoolkit#GetAccountInfoResponse',
      users: [
        {
          localId: uid,
          email: account.email,
          emailVerified: true,
          ...(account.validSince === undefined ? {} : { validSince: String(account.validSince) }),
        },
      ],
    });
  }

  /** Plays an outage on this request; whether it did. */
  private failed(outage: Outage, res: ServerResponse): boolean {
    if (outage === 'dropped') res.socket?.destroy();
    if (outage === 'unavailable') answer(res, 503, refusal(503, 'UNAVAILABLE'));
    return outage !== 'none';
  }
}
