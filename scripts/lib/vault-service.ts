// Starts the built vault service on a free loopback port with a fresh data
// folder, waits until it answers, and stops it. Used by every test layer that
// needs a real vault.
import { type ChildProcess, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort } from './free-port';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
export const vaultBinary = join(root, 'build/release/mossgate-vault');

export interface VaultService {
  readonly origin: string;
  readonly dataDir: string;
  stop(): Promise<void>;
}

export interface VaultServiceOptions {
  identityEmulatorOrigin: string;
  projectId?: string;
  allowOrigins?: readonly string[];
  extraArgs?: readonly string[];
}

export async function startVaultService(options: VaultServiceOptions): Promise<VaultService> {
  const port = await freePort();
  const dataDir = mkdtempSync(join(tmpdir(), 'mossgate-vault-'));
  const args = [
    '--listen',
    `127.0.0.1:${port}`,
    '--data',
    dataDir,
    '--project',
    options.projectId ?? 'demo-mossgate',
    '--identity-emulator',
    options.identityEmulatorOrigin,
    ...(options.allowOrigins ?? []).flatMap((origin) => ['--allow-origin', origin]),
    ...(options.extraArgs ?? []),
  ];
  const child = spawn(vaultBinary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  child.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()));

  const origin = `http://127.0.0.1:${port}`;
  const stop = async () => {
    await terminate(child);
    rmSync(dataDir, { recursive: true, force: true });
  };
  const deadline = Date.now() + 15_000;
  while (!(await answers(origin))) {
    if (child.exitCode !== null || Date.now() > deadline) {
      await stop();
      throw new Error(`the vault service did not start on ${origin}:\n${output}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return { origin, dataDir, stop };
}

async function answers(origin: string): Promise<boolean> {
  try {
    return (await fetch(`${origin}/api/auth/me`)).status === 401;
  } catch {
    return false;
  }
}

async function terminate(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 10_000);
  await exited;
  clearTimeout(timer);
}
