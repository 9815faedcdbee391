/*
 * Brings a database to the newest schema by running the SQL steps it has not had yet. The version
 * is the highest number in schema_version, and it doubles as the index of the next step in the
 * array. migrate() opens the transaction and undoes it on failure, while apply() takes the lock,
 * reads the version, runs the steps and commits. PostgreSQL can roll back table changes, so a
 * failure part way leaves neither half a step nor a version row without its tables.
 */
#include "store/postgresql/schema.h"

#include <array>
#include <string>

namespace mossgate::vault::postgresql {
namespace {

// Step N brings the schema from version N to N + 1. Steps are only ever
// appended: a released step never changes. The meaning of every table is the
// SQLite store's; text that is compared or sorted is collated "C" so that the
// order is the byte order SQLite uses, whatever the database's locale.
constexpr std::array migrations = {
    R"sql(
CREATE TABLE accounts (
  id TEXT COLLATE "C" PRIMARY KEY,
  owner_uid TEXT COLLATE "C" NOT NULL,
  owner_email TEXT NOT NULL,
  name TEXT NOT NULL,
  login TEXT NOT NULL,
  category TEXT NOT NULL,
  sealed_secret BYTEA NOT NULL,
  created BIGINT NOT NULL
);
CREATE INDEX accounts_by_owner ON accounts (owner_uid, created);
CREATE INDEX accounts_by_age ON accounts (created, id);
CREATE TABLE grants (
  account_id TEXT COLLATE "C" NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
  email TEXT COLLATE "C" NOT NULL,
  access TEXT NOT NULL CHECK (access IN ('tokens', 'both')),
  position INTEGER NOT NULL,
  PRIMARY KEY (account_id, email)
);
CREATE INDEX grants_by_email ON grants (email);
CREATE TABLE credential_requests (
  account_id TEXT COLLATE "C" NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
  email TEXT COLLATE "C" NOT NULL,
  created BIGINT NOT NULL,
  PRIMARY KEY (account_id, email)
);
CREATE INDEX credential_requests_by_email ON credential_requests (email);
CREATE TABLE credentials (
  account_id TEXT COLLATE "C" PRIMARY KEY REFERENCES accounts (id) ON DELETE CASCADE,
  sealed BYTEA NOT NULL
);
CREATE TABLE events (
  seq BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  owner_uid TEXT COLLATE "C" NOT NULL,
  actor_uid TEXT COLLATE "C" NOT NULL,
  actor_email TEXT NOT NULL,
  account_name TEXT NOT NULL,
  action TEXT NOT NULL,
  created BIGINT NOT NULL
);
CREATE INDEX events_by_owner ON events (owner_uid, seq);
CREATE INDEX events_by_actor ON events (actor_uid, seq);
CREATE TABLE meta (
  name TEXT PRIMARY KEY,
  value BYTEA NOT NULL
);
CREATE TABLE leaving (
  uid TEXT COLLATE "C" PRIMARY KEY,
  email TEXT COLLATE "C" NOT NULL,
  marked BIGINT NOT NULL
);
CREATE INDEX leaving_by_email ON leaving (email);
)sql",
    R"sql(
CREATE TABLE import_receipts (
  uid TEXT COLLATE "C" NOT NULL,
  idempotency_key TEXT COLLATE "C" NOT NULL,
  body_digest BYTEA NOT NULL,
  status INTEGER NOT NULL,
  answer TEXT NOT NULL,
  created BIGINT NOT NULL,
  PRIMARY KEY (uid, idempotency_key)
);
CREATE INDEX import_receipts_by_age ON import_receipts (created);
)sql",
    R"sql(
ALTER TABLE events ADD COLUMN account_id TEXT COLLATE "C" NOT NULL DEFAULT '';
ALTER TABLE events ADD COLUMN count BIGINT NOT NULL DEFAULT 1;
ALTER TABLE events ADD COLUMN folds TEXT NOT NULL DEFAULT '';
ALTER TABLE events ADD COLUMN removed_count BIGINT NOT NULL DEFAULT 0;
ALTER TABLE events ADD COLUMN removed_digest BYTEA;
ALTER TABLE events ADD COLUMN previous BYTEA;
ALTER TABLE events ADD COLUMN hash BYTEA;
ALTER TABLE events ADD COLUMN purged_by TEXT;
CREATE INDEX events_by_folds ON events (folds) WHERE folds <> '';
CREATE INDEX events_by_actor_account ON events (actor_uid, account_id, seq);
)sql",
    R"sql(
ALTER TABLE grants ADD COLUMN expires_at BIGINT;
CREATE INDEX grants_by_end ON grants (expires_at) WHERE expires_at IS NOT NULL;
)sql",
};

// Any fixed number, as long as nothing else in the database uses it; the
// service's writers take another (see postgres_store.cpp).
constexpr const char* lockForMigrations = "SELECT pg_advisory_xact_lock(7062461322911553001)";

// Needs an open transaction: the advisory lock lasts only as long as the transaction that took it.
// On an error it returns at once with the transaction still open and leaves the rollback to
// migrate().
Status apply(Connection& connection) {
  // Must come before the version is read. Otherwise two instances could both read version 2 and
  // both try to run the step that leads to 3.
  if (auto done = connection.execute(lockForMigrations); !done)
    return done;
  // Created here and not in a step, because the version has to be readable before the first step
  // has run.
  if (auto done = connection.execute("CREATE TABLE IF NOT EXISTS schema_version ("
                                     "version INTEGER PRIMARY KEY, applied TIMESTAMPTZ NOT NULL)");
      !done)
    return done;
  // MAX over an empty table is NULL, so COALESCE makes a new database version 0 and the loop
  // starts at the first step.
  auto current = connection.run("SELECT COALESCE(MAX(version), 0) FROM schema_version");
  if (!current)
    return fail(current.error());
  const auto version = current.value().number(0, 0);
  // With four steps, version 4 is up to date and 5 is refused, before anything in the schema is
  // altered. The size is cast to a signed type so that both sides compare as the same type.
  if (version > static_cast<std::int64_t>(migrations.size())) {
    return fail("The database was written by a newer mossgate-vault (schema version " +
                std::to_string(version) + ").");
  }
  // At version 2 the loop runs indexes 2 and 3 and records versions 3 and 4. At version 4 it does
  // nothing.
  for (auto step = static_cast<std::size_t>(version); step < migrations.size(); ++step) {
    if (auto done = connection.execute(migrations.at(step)); !done)
      return done;
    // Records step + 1, the version reached, not the index of the step. The row commits together
    // with the step's changes, so the two cannot disagree.
    auto recorded =
        connection.run("INSERT INTO schema_version (version, applied) VALUES ($1, now())",
                       {Param::number(static_cast<std::int64_t>(step + 1))});
    if (!recorded)
      return fail(recorded.error());
  }
  // Ends the transaction even when no step was due, which also releases the lock to the next
  // waiting instance.
  return connection.commit();
}

} // namespace

Status migrate(Connection& connection) {
  // If BEGIN fails there is no transaction to undo, so the error goes straight back.
  if (auto begun = connection.execute("BEGIN"); !begun)
    return begun;
  // Kept in a variable so that the caller gets the error that stopped the migration. The outcome
  // of the ROLLBACK is dropped and cannot replace it.
  auto done = apply(connection);
  if (!done)
    (void)connection.execute("ROLLBACK");
  return done;
}

} // namespace mossgate::vault::postgresql
