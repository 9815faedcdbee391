// With MOSSGATE_VAULT_STORE=postgresql, starts one PostgreSQL cluster for the
// whole run; every vault the tests start then gets a database of its own there.
import { sharedServerVariable, startPostgres, testsUsePostgres } from './postgres';

export default async function setup(): Promise<(() => Promise<void>) | undefined> {
  if (!testsUsePostgres()) return undefined;
  const cluster = await startPostgres();
  // Set before the test workers start, which inherit it.
  process.env[sharedServerVariable] = cluster.server;
  return () => cluster.stop();
}
