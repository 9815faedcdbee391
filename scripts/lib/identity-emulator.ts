// Starts the Firebase Authentication emulator alone (no hub UI, no other
// emulator, no network), waits until it answers, and stops it with its whole
// process group. Tests start one on free ports, keeping the users in memory;
// the local stack on 9099 with its users kept in a folder (`dataDir`).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort } from './free-port';
import { openIdentityStore } from './identity-emulator-store';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
const firebaseCli = join(root, 'node_modules/.bin/firebase');
const ownNamesOnly = join(root, 'scripts/lib/own-names-only.mjs');

export interface IdentityEmulator {
  readonly origin: string;
  readonly projectId: string;
  /** Saves the users first when they are kept in a folder. */
  stop(): Promise<void>;
}

export interface IdentityEmulatorOptions {
  port?: number;
  projectId?: string;
  readyTimeoutMs?: number;
  /**
   * A folder that keeps the users across runs: imported at start, saved at
   * stop and every `saveIntervalMs` while they change. Without it they live
   * in memory only.
   */
  dataDir?: string;
  saveIntervalMs?: number;
  /** Where the store's warnings go (an unreadable store, a failed save). */
  warn?: (message: string) => void;
}

export async function startIdentityEmulator(
  options: IdentityEmulatorOptions = {},
): Promise<IdentityEmulator> {
  const projectId = options.projectId ?? 'demo-mossgate';
  const port = options.port || (await freePort());
  const readyTimeoutMs = options.readyTimeoutMs ?? 60_000;
  if (!options.dataDir) {
    const { origin, stop } = await launch({ projectId, port, readyTimeoutMs });
    return { origin, projectId, stop };
  }

  const warn = options.warn ?? ((message: string) => console.warn(message));
  const store = openIdentityStore(options.dataDir, warn);
  const importDir = store.prepare();
  let emulator: Launched;
  try {
    emulator = await launch({ projectId, port, readyTimeoutMs, importDir });
  } catch (error) {
    // A store that reads as JSON can still hold records the emulator refuses;
    // the person then gets an empty emulator rather than none.
    if (!(error instanceof ImportRefused)) throw error;
    store.setAside('the emulator refused to import it');
    emulator = await launch({ projectId, port, readyTimeoutMs });
  }

  const running = { authOrigin: emulator.origin, hubOrigin: emulator.hubOrigin, projectId };
  try {
    await store.baseline(running);
  } catch (error) {
    await emulator.stop();
    throw error;
  }
  let saving = Promise.resolve();
  const save = (): Promise<void> =>
    (saving = saving
      .then(() => store.save(running))
      .catch((error: unknown) =>
        warn(
          `identity emulator: saving the users in ${store.dir} failed ` +
            `(${error instanceof Error ? error.message : String(error)}); the last saved ones are kept`,
        ),
      ));
  // Between clean stops, so that a crash or a killed terminal loses at most
  // this much; an unchanged store costs one read of the users and no write.
  const timer = setInterval(() => void save(), options.saveIntervalMs ?? 30_000);
  timer.unref();

  return {
    origin: emulator.origin,
    projectId,
    async stop() {
      clearInterval(timer);
      if (emulator.running()) await save();
      await emulator.stop();
    },
  };
}

interface Launched {
  readonly origin: string;
  readonly hubOrigin: string;
  running(): boolean;
  stop(): Promise<void>;
}

class ImportRefused extends Error {}

async function launch(options: {
  projectId: string;
  port: number;
  readyTimeoutMs: number;
  importDir?: string;
}): Promise<Launched> {
  const { projectId, port } = options;
  // The hub and the logging endpoint take ports of their own; fixed defaults
  // would make two emulators on one machine collide.
  const [hubPort, loggingPort] = [await freePort(), await freePort()];
  const dir = mkdtempSync(join(tmpdir(), 'mossgate-identity-'));
  writeFileSync(
    join(dir, 'firebase.json'),
    JSON.stringify({
      emulators: {
        singleProjectMode: true,
        auth: { host: '127.0.0.1', port },
        hub: { host: '127.0.0.1', port: hubPort },
        logging: { host: '127.0.0.1', port: loggingPort },
        ui: { enabled: false },
      },
    }),
  );

  const args = [
    'emulators:start',
    '--only',
    'auth',
    '--project',
    projectId,
    '--config',
    'firebase.json',
  ];
  if (options.importDir) args.push('--import', options.importDir);
  const child = spawn(firebaseCli, args, {
    cwd: dir,
    detached: true,
    stdio: ['ignore', 'pipe', 'pipe'],
    env: {
      ...process.env,
      NO_UPDATE_NOTIFIER: '1',
      CI: 'true',
      NODE_OPTIONS: `${process.env.NODE_OPTIONS ?? ''} --import ${JSON.stringify(ownNamesOnly)}`,
    },
  });
  // Kept only until the emulator answers, to explain a failed start; the pipes
  // are drained for as long as it runs.
  let output = '';
  let collecting = true;
  const collect = (chunk: Buffer): void => {
    if (collecting) output += chunk.toString();
  };
  child.stdout.on('data', collect);
  child.stderr.on('data', collect);
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  const running = (): boolean => child.exitCode === null && child.signalCode === null;

  const stop = async (): Promise<void> => {
    if (running() && child.pid) {
      process.kill(-child.pid, 'SIGTERM');
      const killed = await Promise.race([exited.then(() => false), delay(10_000).then(() => true)]);
      if (killed) process.kill(-child.pid, 'SIGKILL');
      await exited;
    }
    rmSync(dir, { recursive: true, force: true });
  };

  const origin = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + options.readyTimeoutMs;
  // The auth emulator answers before firebase-tools has imported the users into
  // it; only the closing line says the import is done.
  const imported = (): boolean =>
    !options.importDir || output.includes('All emulators ready! It is now safe to connect');
  while (!(await answers(origin)) || !imported()) {
    if (child.exitCode !== null || Date.now() > deadline) {
      await stop();
      const message = `the identity emulator did not start on ${origin}:\n${output}`;
      // firebase-tools' own words when the auth emulator rejects an import.
      throw output.includes('Error during Auth Emulator import')
        ? new ImportRefused(message)
        : new Error(message);
    }
    await delay(200);
  }
  collecting = false;
  output = '';
  return { origin, hubOrigin: `http://127.0.0.1:${hubPort}`, running, stop };
}

async function answers(origin: string): Promise<boolean> {
  try {
    const response = await fetch(`${origin}/`);
    const body = (await response.json()) as { authEmulator?: { ready?: boolean } };
    return body.authEmulator?.ready === true;
  } catch {
    return false;
  }
}

function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
