// Starts the built vault service on a free loopback port beside a given
// identity emulator, waits until it answers, and stops or kills it. Every test
// layer that needs a real vault uses this.
import { type ChildProcess, spawn } from 'node:child_process';
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort } from './free-port';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
// MOSSGATE_VAULT_BINARY runs the same tests against another build (a sanitizer build, say).
export const vaultBinary =
  process.env.MOSSGATE_VAULT_BINARY ?? join(root, 'build/release/mossgate-vault');

export interface VaultProcess {
  readonly origin: string;
  readonly dataDir: string;
  readonly child: ChildProcess;
  /** SIGTERM, then waits; resolves to the exit code. */
  stop(): Promise<number | null>;
  /** SIGKILL, then waits. */
  kill(): Promise<void>;
}

export interface VaultOptions {
  emulatorOrigin: string;
  /** A fixed port, where a build's compiled-in address names one; a free one otherwise. */
  port?: number;
  dataDir?: string;
  args?: string[];
}

export async function startVault(options: VaultOptions): Promise<VaultProcess> {
  if (!existsSync(vaultBinary)) throw new Error(`${vaultBinary} is not built; run make build`);
  const port = options.port ?? (await freePort());
  const dataDir = options.dataDir ?? mkdtempSync(join(tmpdir(), 'mossgate-vault-'));
  const child = spawn(
    vaultBinary,
    [
      '--listen',
      `127.0.0.1:${port}`,
      '--data',
      dataDir,
      '--project',
      'demo-mossgate',
      '--identity-emulator',
      options.emulatorOrigin,
      ...(options.args ?? []),
    ],
    { stdio: ['ignore', 'ignore', 'pipe'] },
  );
  let output = '';
  child.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const exited = new Promise<number | null>((resolve) =>
    child.once('exit', (code) => resolve(code)),
  );
  const origin = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 15_000;
  for (;;) {
    if (child.exitCode !== null) throw new Error(`mossgate-vault exited:\n${output}`);
    try {
      await fetch(`${origin}/api/auth/me`);
      break;
    } catch {
      if (Date.now() > deadline) throw new Error(`mossgate-vault did not start:\n${output}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  return {
    origin,
    dataDir,
    child,
    stop: async () => {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      return exited;
    },
    kill: async () => {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
      await exited;
    },
  };
}
