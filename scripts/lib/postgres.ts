// A throwaway PostgreSQL cluster for tests and benchmarks: initdb into a
// temporary folder, the server on a free loopback port with its socket inside
// that folder, and everything removed at stop. PostgreSQL refuses to run as
// root, so under root the cluster belongs to `nobody`.
import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import { chownSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { freePort } from './free-port';

const run = promisify(execFile);
const nobody = { uid: 65534, gid: 65534 };

/** Where the vault tests find the run's shared cluster (a URI without a database). */
export const sharedServerVariable = 'MOSSGATE_VAULT_POSTGRES_SERVER';

/** Whether the vault tests run against PostgreSQL rather than the default SQLite file. */
export function testsUsePostgres(): boolean {
  return process.env.MOSSGATE_VAULT_STORE === 'postgresql';
}

async function binary(name: string): Promise<string> {
  const { stdout } = await run('pg_config', ['--bindir']);
  return join(stdout.trim(), name);
}

/** Runs a server-side program as the cluster's owner. */
async function asOwner(program: string, args: string[]): Promise<void> {
  const file = await binary(program);
  if (process.getuid?.() === 0) {
    await run('setpriv', ['--reuid=nobody', '--regid=nogroup', '--clear-groups', file, ...args]);
  } else {
    await run(file, args);
  }
}

export interface PostgresCluster {
  /** postgresql://postgres@127.0.0.1:PORT, to which a database name is appended. */
  readonly server: string;
  /** The postmaster's process id; the server's backends are its children. */
  readonly pid: number;
  stop(): Promise<void>;
}

export async function startPostgres(): Promise<PostgresCluster> {
  const folder = mkdtempSync(join(tmpdir(), 'mossgate-postgres-'));
  if (process.getuid?.() === 0) chownSync(folder, nobody.uid, nobody.gid);
  const data = join(folder, 'data');
  const port = await freePort();
  const stop = async () => {
    try {
      await asOwner('pg_ctl', ['-D', data, 'stop', '-m', 'immediate']);
    } catch {
      // not started, or gone already
    }
    rmSync(folder, { recursive: true, force: true });
  };
  try {
    // Trust on a loopback-only server in a private folder; "C" so that text
    // sorts by bytes, as the store's columns ask for anyway.
    await asOwner(
      'initdb',
      ['-D', data, '-U', 'postgres', '-A', 'trust', '-E', 'UTF8'].concat([
        '--no-locale',
        '--no-instructions',
      ]),
    );
    const settings = [
      `-p ${port}`,
      `-k ${folder}`,
      '-c listen_addresses=127.0.0.1',
      // Every vault keeps up to 16 connections, and a test run has several vaults at once.
      '-c max_connections=300',
    ];
    await asOwner(
      'pg_ctl',
      ['-D', data, '-l', join(folder, 'log'), '-o', settings.join(' ')].concat(['-w', 'start']),
    );
  } catch (error) {
    await stop();
    throw error;
  }
  const pid = Number(readFileSync(join(data, 'postmaster.pid'), 'utf8').split('\n')[0]);
  return { server: `postgresql://postgres@127.0.0.1:${port}`, pid, stop };
}

/** Creates the database (unless it exists) and returns its URI. */
export async function createDatabase(server: string, name: string): Promise<string> {
  const uri = `${server}/${name}`;
  try {
    await run(await binary('createdb'), ['--maintenance-db', `${server}/postgres`, name]);
  } catch (error) {
    if (!String((error as { stderr?: string }).stderr).includes('already exists')) throw error;
  }
  return uri;
}

/** The database that belongs to a vault's data folder: the same folder, the same database. */
export function databaseFor(server: string, dataDir: string): Promise<string> {
  const name = `vault_${createHash('sha256').update(dataDir).digest('hex').slice(0, 20)}`;
  return createDatabase(server, name);
}

/** Everything the database holds, as pg_dump writes it. */
export async function dumpDatabase(uri: string): Promise<string> {
  const { stdout } = await run(await binary('pg_dump'), ['--data-only', uri], {
    maxBuffer: 64 * 1024 * 1024,
  });
  return stdout;
}

/** Runs fixed SQL through psql (for tests that act on the server itself). */
export async function runSql(uri: string, sql: string): Promise<string> {
  const { stdout } = await run(await binary('psql'), [
    '--no-psqlrc',
    '--quiet',
    '--tuples-only',
    '--set=ON_ERROR_STOP=1',
    `--dbname=${uri}`,
    `--command=${sql}`,
  ]);
  return stdout;
}
