// Keeps the identity emulator's users on disk between runs of the local stack,
// in firebase-tools' own export layout (firebase-export-metadata.json and
// auth_export/), which `emulators:start --import` reads back.
//
// firebase-tools replaces an export by deleting the old folder and then moving
// the new one in, copying file by file when its temporary folder sits on
// another file system; a stop at the wrong moment would lose the store or leave
// half of it. So the emulator exports into a sibling folder here, and only a
// complete, readable export takes the current one's place, by rename.
import { createHash } from 'node:crypto';
import {
  chmodSync,
  closeSync,
  existsSync,
  fsyncSync,
  mkdirSync,
  openSync,
  readFileSync,
  readdirSync,
  renameSync,
  rmSync,
  statSync,
} from 'node:fs';
import { join } from 'node:path';

const metadataFile = 'firebase-export-metadata.json';

export interface IdentityStore {
  readonly dir: string;
  /**
   * Puts the folder in order after an unclean stop and returns the export to
   * import, or undefined to start empty (a store that cannot be read is set
   * aside with a warning).
   */
  prepare(): string | undefined;
  /** Moves the current export out of the way, keeping it for the person to look at. */
  setAside(reason: string): void;
  /** Takes the running emulator's users as saved: what it imported, or nothing. */
  baseline(emulator: RunningEmulator): Promise<void>;
  /** Has the running emulator export its users, unless they are what was saved last. */
  save(emulator: RunningEmulator): Promise<void>;
}

export interface RunningEmulator {
  readonly authOrigin: string;
  readonly hubOrigin: string;
  readonly projectId: string;
}

export function openIdentityStore(
  dir: string,
  warn: (message: string) => void = (message) => console.warn(message),
): IdentityStore {
  const current = join(dir, 'export');
  // The next export while it is written, and the current one while it is replaced.
  const incoming = join(dir, 'export.new');
  const outgoing = join(dir, 'export.old');
  let savedFingerprint: string | undefined;

  const setAside = (reason: string): void => {
    const aside = join(dir, `unreadable-${new Date().toISOString().replace(/[:.]/g, '-')}`);
    renameSync(current, aside);
    warn(
      `identity emulator: the users stored in ${current} cannot be read (${reason}); ` +
        `starting with no users. The unreadable store is kept in ${aside}.`,
    );
  };

  return {
    dir,
    prepare() {
      mkdirSync(dir, { recursive: true, mode: 0o700 });
      // The emulator keeps passwords in the clear, so the folder is the owner's alone.
      chmodSync(dir, 0o700);
      // A stop between the two renames of a save leaves only the previous export.
      if (!existsSync(current) && existsSync(outgoing)) renameSync(outgoing, current);
      rmSync(incoming, { recursive: true, force: true });
      rmSync(outgoing, { recursive: true, force: true });
      if (!existsSync(current)) return undefined;
      const problem = unreadableBecause(current);
      if (problem === undefined) return current;
      setAside(problem);
      return undefined;
    },
    setAside,
    async baseline({ authOrigin, projectId }) {
      savedFingerprint = await usersFingerprint(authOrigin, projectId);
    },
    async save({ authOrigin, hubOrigin, projectId }) {
      const fingerprint = await usersFingerprint(authOrigin, projectId);
      if (fingerprint === savedFingerprint && existsSync(current)) return;
      rmSync(incoming, { recursive: true, force: true });
      // The hub's export endpoint is what `firebase emulators:export` calls.
      const response = await fetch(`${hubOrigin}/_admin/export`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ path: incoming, initiatedBy: 'mossgate', targets: ['auth'] }),
        signal: AbortSignal.timeout(10_000),
      });
      if (!response.ok) throw new Error(`the emulator's export failed (HTTP ${response.status})`);
      const problem = unreadableBecause(incoming);
      if (problem !== undefined) throw new Error(`the emulator's export is unusable: ${problem}`);
      makePrivateAndDurable(incoming);
      if (existsSync(current)) renameSync(current, outgoing);
      renameSync(incoming, current);
      syncPath(dir);
      rmSync(outgoing, { recursive: true, force: true });
      savedFingerprint = fingerprint;
    },
  };
}

/** What the emulator would export, hashed, so that an unchanged store is not written again. */
async function usersFingerprint(authOrigin: string, projectId: string): Promise<string> {
  const hash = createHash('sha256');
  for (const path of [
    `/identitytoolkit.googleapis.com/v1/projects/${projectId}/accounts:batchGet?maxResults=-1`,
    `/emulator/v1/projects/${projectId}/config`,
  ]) {
    const response = await fetch(`${authOrigin}${path}`, {
      headers: { Authorization: 'Bearer owner' },
      signal: AbortSignal.timeout(10_000),
    });
    if (!response.ok)
      throw new Error(`reading the emulator's users failed (HTTP ${response.status})`);
    hash.update(await response.text());
  }
  return hash.digest('hex');
}

/** Why the export in `dir` cannot be imported, or undefined when it can. */
function unreadableBecause(dir: string): string | undefined {
  // Parse errors are named, never quoted: their message shows a piece of the
  // file, and the file holds passwords.
  const readJson = (file: string): unknown => {
    const path = join(dir, file);
    if (!existsSync(path)) throw new Error(`${file} is missing`);
    try {
      return JSON.parse(readFileSync(path, 'utf8'));
    } catch {
      throw new Error(`${file} is not valid JSON`);
    }
  };
  try {
    const metadata = readJson(metadataFile) as { auth?: { path?: unknown } } | null;
    const authPath = metadata?.auth?.path;
    if (typeof authPath !== 'string') return `${metadataFile} names no users`;
    const accounts = readJson(join(authPath, 'accounts.json')) as { users?: unknown } | null;
    if (accounts === null || typeof accounts !== 'object') return 'accounts.json holds no users';
    if (accounts.users !== undefined && !Array.isArray(accounts.users)) {
      return 'accounts.json holds no list of users';
    }
    readJson(join(authPath, 'config.json'));
    return undefined;
  } catch (error) {
    return error instanceof Error ? error.message : String(error);
  }
}

/** Owner-only modes, and every file and folder on disk before the rename that publishes them. */
function makePrivateAndDurable(path: string): void {
  if (statSync(path).isDirectory()) {
    chmodSync(path, 0o700);
    for (const name of readdirSync(path)) makePrivateAndDurable(join(path, name));
  } else {
    chmodSync(path, 0o600);
  }
  syncPath(path);
}

function syncPath(path: string): void {
  const fd = openSync(path, 'r');
  try {
    fsyncSync(fd);
  } finally {
    closeSync(fd);
  }
}
