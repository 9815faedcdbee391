#include "store/sqlite/schema.h"

#include "store/vault_store.h"

#include <array>
#include <string>

namespace mossgate::vault::sqlite {
namespace {

// Step N brings the schema from version N to N + 1. Steps are only ever
// appended: a released step never changes.
constexpr std::array migrations = {
    R"sql(
CREATE TABLE accounts (
  id TEXT PRIMARY KEY,
  owner_uid TEXT NOT NULL,
  owner_email TEXT NOT NULL,
  name TEXT NOT NULL,
  login TEXT NOT NULL,
  category TEXT NOT NULL,
  sealed_secret BLOB NOT NULL,
  created INTEGER NOT NULL
);
CREATE INDEX accounts_by_owner ON accounts (owner_uid, created);
CREATE TABLE grants (
  account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
  email TEXT NOT NULL,
  access TEXT NOT NULL CHECK (access IN ('tokens', 'both')),
  position INTEGER NOT NULL,
  PRIMARY KEY (account_id, email)
);
CREATE INDEX grants_by_email ON grants (email);
CREATE TABLE credential_requests (
  account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
  email TEXT NOT NULL,
  created INTEGER NOT NULL,
  PRIMARY KEY (account_id, email)
);
CREATE TABLE credentials (
  account_id TEXT PRIMARY KEY REFERENCES accounts (id) ON DELETE CASCADE,
  sealed BLOB NOT NULL
);
CREATE TABLE events (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  owner_uid TEXT NOT NULL,
  actor_uid TEXT NOT NULL,
  actor_email TEXT NOT NULL,
  account_name TEXT NOT NULL,
  action TEXT NOT NULL,
  created INTEGER NOT NULL
);
CREATE INDEX events_by_owner ON events (owner_uid, seq);
CREATE INDEX events_by_actor ON events (actor_uid, seq);
)sql",
    // The key's check value, and the people whose deletion is under way: their
    // data stays hidden until it is purged, also across a crash.
    R"sql(
CREATE TABLE meta (
  name TEXT PRIMARY KEY,
  value BLOB NOT NULL
);
CREATE TABLE leaving (
  uid TEXT PRIMARY KEY,
  email TEXT NOT NULL,
  marked INTEGER NOT NULL
);
CREATE INDEX leaving_by_email ON leaving (email);
)sql",
    // What each import answered, kept a day under its idempotency key; the
    // age index serves the pruning of old receipts.
    R"sql(
CREATE TABLE import_receipts (
  uid TEXT NOT NULL,
  idempotency_key TEXT NOT NULL,
  body_digest BLOB NOT NULL,
  status INTEGER NOT NULL,
  answer TEXT NOT NULL,
  created INTEGER NOT NULL,
  PRIMARY KEY (uid, idempotency_key)
);
CREATE INDEX import_receipts_by_age ON import_receipts (created);
)sql",
    // The history as a hash chain (store/event_chain.h): each event's links,
    // what it is about and how many acts it stands for, and what a purge
    // emptied. Events already stored are linked when the store opens.
    R"sql(
ALTER TABLE events ADD COLUMN account_id TEXT NOT NULL DEFAULT '';
ALTER TABLE events ADD COLUMN count INTEGER NOT NULL DEFAULT 1;
ALTER TABLE events ADD COLUMN folds TEXT NOT NULL DEFAULT '';
ALTER TABLE events ADD COLUMN removed_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE events ADD COLUMN removed_digest BLOB;
ALTER TABLE events ADD COLUMN previous BLOB;
ALTER TABLE events ADD COLUMN hash BLOB;
ALTER TABLE events ADD COLUMN purged_by TEXT;
CREATE INDEX events_by_folds ON events (folds) WHERE folds <> '';
CREATE INDEX events_by_actor_account ON events (actor_uid, account_id, seq);
)sql",
    // When access ends by itself (ms; NULL: until revoked). The index serves
    // the search for ends that have come, which every write makes.
    R"sql(
ALTER TABLE grants ADD COLUMN expires_at INTEGER;
CREATE INDEX grants_by_end ON grants (expires_at) WHERE expires_at IS NOT NULL;
)sql",
};

Result<int> userVersion(Database& db) {
  Statement query(db, "PRAGMA user_version");
  auto row = query.next();
  if (!row)
    return fail(row.error());
  return static_cast<int>(query.number(0));
}

} // namespace

Status migrate(Database& db) {
  auto version = userVersion(db);
  if (!version)
    return fail(version.error());
  if (version.value() > static_cast<int>(migrations.size())) {
    return fail("The database was written by a newer mossgate-vault (schema version " +
                std::to_string(version.value()) + ").");
  }
  for (auto step = static_cast<std::size_t>(version.value()); step < migrations.size(); ++step) {
    Transaction transaction(db, true);
    if (!transaction.started())
      return transaction.started();
    if (auto done = db.execute(migrations.at(step)); !done)
      return done;
    const std::string bump = "PRAGMA user_version = " + std::to_string(step + 1);
    if (auto done = db.execute(bump.c_str()); !done)
      return done;
    if (auto done = transaction.commit(); !done)
      return done;
  }
  return {};
}

Result<Bytes> recordedKeyCheck(Database& db) {
  auto version = userVersion(db);
  if (!version)
    return fail(version.error());
  if (version.value() > static_cast<int>(migrations.size())) {
    return fail("it was written by a newer mossgate-vault (schema version " +
                std::to_string(version.value()) + ")");
  }
  // The same row the service's store reads at every start.
  Statement query(db, "SELECT value FROM meta WHERE name = ?1");
  query.bind(1, keyCheckRow);
  auto row = query.next();
  if (!row)
    return fail(row.error());
  if (!row.value())
    return fail("it records no key check value");
  return query.blob(0);
}

} // namespace mossgate::vault::sqlite
