// Starts the built vault service on a free loopback port beside a given
// identity emulator (or, as released, beside a provider whose tokens are
// signed), waits until it answers, and stops or kills it. Every test layer
// that needs a real vault uses this.
import { type ChildProcess, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort } from './free-port';
import { databaseFor, sharedServerVariable, testsUsePostgres } from './postgres';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
// MOSSGATE_VAULT_BINARY runs the same tests against another build (a sanitizer build, say).
export const vaultBinary =
  process.env.MOSSGATE_VAULT_BINARY ?? join(root, 'build/release/mossgate-vault');

// What AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer print
// first when they report (the service's own log lines never look like this).
const sanitizerReport =
  /^==\d+==ERROR: \w+Sanitizer|^SUMMARY: \w+Sanitizer|^\S+:\d+:\d+: runtime error: /m;

/** The sanitizer report in a sanitizer build's stderr, from its first line on, if there is one. */
export function findSanitizerReport(stderr: string): string | undefined {
  const at = stderr.search(sanitizerReport);
  return at < 0 ? undefined : stderr.slice(at);
}

export interface VaultProcess {
  readonly origin: string;
  readonly dataDir: string;
  /** The PostgreSQL URI it keeps its data in; none for the SQLite file in `dataDir`. */
  readonly database?: string;
  readonly child: ChildProcess;
  /** Standard error as read so far: the service's messages and its request log. */
  output(): string;
  /** SIGTERM, then waits; resolves to the exit code, rejects with a sanitizer report. */
  stop(): Promise<number | null>;
  /** SIGKILL, then waits; rejects with a sanitizer report made before. */
  kill(): Promise<void>;
}

export interface VaultOptions {
  /**
   * The identity emulator's origin (emulator mode). `undefined` starts the
   * service as released, verifying signed tokens; `args` then name the
   * provider (--api-key, --identity-certificates, --identity-endpoint).
   */
  emulatorOrigin: string | undefined;
  /** A fixed port, where a build's compiled-in address names one; a free one otherwise. */
  port?: number;
  dataDir?: string;
  args?: string[];
  /** Another program than `vaultBinary` (a stand-in, in the launcher's own tests). */
  binary?: string;
  /** Starts the service under this umask (octal text), for tests of the modes it sets itself. */
  umask?: string;
}

/**
 * `--database` for the data folder's own database when the tests run against
 * PostgreSQL (and the caller chose none): a restart on the same folder finds
 * the same data, as it does in the folder's SQLite file.
 */
export async function storeArgs(dataDir: string, args: string[] = []): Promise<string[]> {
  if (!testsUsePostgres() || args.includes('--database')) return [];
  const server = process.env[sharedServerVariable];
  if (!server) throw new Error(`${sharedServerVariable} is not set: run the tests through vitest`);
  return ['--database', await databaseFor(server, dataDir)];
}

export async function startVault(options: VaultOptions): Promise<VaultProcess> {
  const binary = options.binary ?? vaultBinary;
  if (!existsSync(binary)) throw new Error(`${binary} is not built; run make build`);
  const port = options.port ?? (await freePort());
  const dataDir = options.dataDir ?? mkdtempSync(join(tmpdir(), 'mossgate-vault-'));
  const args = [
    '--listen',
    `127.0.0.1:${port}`,
    '--data',
    dataDir,
    '--project',
    'demo-mossgate',
    ...(options.emulatorOrigin === undefined
      ? []
      : ['--identity-emulator', options.emulatorOrigin]),
    ...(options.args ?? []),
    ...(await storeArgs(dataDir, options.args)),
  ];
  const databaseAt = args.indexOf('--database');
  const child = options.umask
    ? spawn('/bin/sh', ['-c', `umask ${options.umask} && exec "$0" "$@"`, binary, ...args], {
        stdio: ['ignore', 'ignore', 'pipe'],
      })
    : spawn(binary, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  let output = '';
  child.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  // 'close', not 'exit': a report is only whole once stderr has been read to its end.
  const exited = new Promise<number | null>((resolve) =>
    child.once('close', (code) => resolve(code)),
  );
  // A report fails whoever stops the service, even a test that ignores how it exited
  // (LeakSanitizer's reports come only at that exit) or whose requests a report cut off.
  const checked = async (code: number | null): Promise<number | null> => {
    const report = findSanitizerReport(output);
    if (report) {
      throw new Error(`mossgate-vault reported a sanitizer error (exit code ${code}):\n${report}`);
    }
    return code;
  };
  const origin = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 15_000;
  for (;;) {
    if (child.exitCode !== null) throw new Error(`mossgate-vault exited:\n${output}`);
    try {
      await fetch(`${origin}/api/health`);
      break;
    } catch {
      if (Date.now() > deadline) throw new Error(`mossgate-vault did not start:\n${output}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  return {
    origin,
    dataDir,
    database: databaseAt < 0 ? undefined : args[databaseAt + 1],
    child,
    output: () => output,
    stop: async () => {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      return checked(await exited);
    },
    kill: async () => {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
      await checked(await exited);
    },
  };
}

/**
 * `count` instances on one PostgreSQL database, as several are run behind a
 * load balancer: each in a data folder of its own that holds a copy of the
 * key file the first one created.
 */
export async function startInstances(
  options: VaultOptions & { database: string },
  count: number,
): Promise<VaultProcess[]> {
  const { database, ...rest } = options;
  const args = [...(rest.args ?? []), '--database', database];
  const first = await startVault({ ...rest, args });
  const started = [first];
  try {
    while (started.length < count) {
      const dataDir = mkdtempSync(join(tmpdir(), 'mossgate-vault-'));
      copyFileSync(join(first.dataDir, 'vault.key'), join(dataDir, 'vault.key'));
      started.push(await startVault({ ...rest, dataDir, args }));
    }
  } catch (error) {
    await Promise.all(started.map((vault) => vault.stop()));
    throw error;
  }
  return started;
}
