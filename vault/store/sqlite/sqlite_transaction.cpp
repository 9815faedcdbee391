/*
 * Carries out the vault's reads and writes on one pooled connection, inside one SQLite
 * transaction. Construction begins it, as a writer when the lock handed in is held; destruction
 * rolls back unless commit() succeeded and then gives the connection back to the store. Account
 * reads pair a fixed WHERE clause with a binder and fill in grants, requests and credentials by
 * further queries over the same accounts, while event reads share one column list and one row
 * reader. Errors are returned without undoing earlier steps, so a caller that gets one should drop
 * the transaction instead of committing it.
 */
#include "store/sqlite/sqlite_transaction.h"

#include "store/event_chain.h"

#include <functional>
#include <unordered_map>

namespace mossgate::vault::sqlite {
namespace {

// Account queries share their column list and differ only in a fixed WHERE
// clause chosen from these constants; values are always bound parameters.
// People marked as leaving are answered as if their purge were done already:
// their accounts are gone for everyone, and they themselves have nothing.
constexpr std::string_view visibleTo =
    "(a.owner_uid = ?1 OR a.id IN (SELECT account_id FROM grants WHERE email = ?2)) "
    "AND a.owner_uid NOT IN (SELECT uid FROM leaving) "
    "AND NOT EXISTS (SELECT 1 FROM leaving WHERE uid = ?1)";
constexpr std::string_view byId = "a.id = ?1 AND a.owner_uid NOT IN (SELECT uid FROM leaving)";
// Unlike the two clauses above, this one does not leave out owners marked as leaving. On an empty
// table the subquery is NULL and no row matches.
constexpr std::string_view oldest =
    "a.rowid = (SELECT rowid FROM accounts ORDER BY created, id LIMIT 1)";

using Binder = std::function<void(Statement&)>;

// The two names are the ones the CHECK on grants.access admits. Readers take everything other than
// "both" as Tokens, so a new Access value needs a change here, in the schema and in
// loadWithDetails.
std::string accessName(Access access) {
  return access == Access::Both ? "both" : "tokens";
}

/** A grant's end as its column reads through COALESCE(expires_at, 0). */
std::optional<std::int64_t> endOf(std::int64_t stored) {
  // Zero stands for "no end" on the way in and out: putGrant stores it as NULL and the query reads
  // NULL back as 0. An end at time 0 can therefore not be expressed.
  return stored == 0 ? std::nullopt : std::optional<std::int64_t>(stored);
}

/** The one blob a query keyed by `key` finds, or none when it finds no row. */
Result<std::optional<Bytes>> optionalBlob(Database& db, const char* sql, std::string_view key) {
  Statement query(db, sql);
  query.bind(1, key);
  auto row = query.next();
  if (!row)
    return fail(row.error());
  // No row and an empty blob stay distinct: the first gives no value, the second a value holding
  // empty Bytes.
  if (!row.value())
    return std::optional<Bytes>();
  return std::optional<Bytes>(query.blob(0));
}

} // namespace

// Members are initialised in the order the class declares them, and several here use an earlier
// one: db_ is read from connection_, and the Transaction needs db_ and writeLock_. The class has
// to keep declaring them in this order. Holding the lock is what turns the transaction into BEGIN
// IMMEDIATE; a reader passes an empty lock and gets a plain BEGIN.
SqliteTransaction::SqliteTransaction(SqliteStore& store, std::unique_ptr<Connection> connection,
                                     std::unique_lock<std::mutex> writeLock)
    : store_(store), connection_(std::move(connection)), db_(connection_->db.get()),
      writeLock_(std::move(writeLock)),
      transaction_(std::make_unique<Transaction>(*db_, writeLock_.owns_lock())) {}

SqliteTransaction::~SqliteTransaction() {
  // The rollback has to come before release(), which closes a connection still inside a
  // transaction instead of pooling it. The write lock is a member and is let go after this body,
  // so the next writer in this process starts once the rollback is over.
  transaction_.reset(); // rolls back unless committed
  store_.release(std::move(connection_));
}

Status SqliteTransaction::commit() {
  return transaction_->commit();
}

Result<bool> SqliteTransaction::changed(Statement& statement) {
  if (auto done = statement.run(); !done)
    return fail(done.error());
  // sqlite3_changes speaks of the latest INSERT, UPDATE or DELETE on the connection, so it is read
  // before anything else runs. Rows removed by a foreign key cascade are not counted.
  return sqlite3_changes(db_->handle()) > 0;
}

namespace {

// Reads the account rows alone; grants, requests and the credentials flag are left for
// loadWithDetails. The clause must name the table by its alias a, and bind must fill exactly the
// parameters the clause uses. Ordering by id after created gives accounts of the same time a fixed
// order.
Result<std::vector<Account>> loadAccounts(Database& db, std::string_view where,
                                          const Binder& bind) {
  Statement query(db, std::string("SELECT a.id, a.owner_uid, a.owner_email, a.name, a.login, "
                                  "a.category, a.sealed_secret, a.created FROM accounts a WHERE ") +
                          std::string(where) + " ORDER BY a.created, a.id");
  bind(query);
  std::vector<Account> accounts;
  for (;;) {
    auto row = query.next();
    if (!row)
      return fail(row.error());
    if (!row.value())
      return accounts;
    Account account;
    account.id = query.text(0);
    account.ownerUid = query.text(1);
    account.ownerEmail = query.text(2);
    account.name = query.text(3);
    account.login = query.text(4);
    account.category = query.text(5);
    account.sealedSecret = query.blob(6);
    account.created = query.number(7);
    accounts.push_back(std::move(account));
  }
}

/** Runs a (account_id, …) query over the same accounts and hands each row on. */
Status forEachDetail(Database& db, std::string_view select, std::string_view where,
                     const Binder& bind, const std::function<void(Statement&)>& onRow) {
  // The clause goes last, so a caller may end it with its own ORDER BY.
  Statement query(db, std::string(select) + " WHERE " + std::string(where));
  bind(query);
  for (;;) {
    auto row = query.next();
    if (!row)
      return fail(row.error());
    if (!row.value())
      return {};
    onRow(query);
  }
}

// Loads the accounts with one query and their details with three more, however many accounts there
// are. Each detail query joins accounts under the same clause and binder, and its rows are matched
// to the loaded accounts by id. The queries agree with each other because they run inside one
// transaction.
Result<std::vector<Account>> loadWithDetails(Database& db, std::string_view where,
                                             const Binder& bind) {
  auto loaded = loadAccounts(db, where, bind);
  if (!loaded)
    return loaded;
  auto accounts = std::move(loaded).value();
  std::unordered_map<std::string, Account*> byAccount;
  // These pointers go into the vector's own storage, so accounts must not grow or be reordered
  // while the detail queries run.
  for (auto& account : accounts)
    byAccount[account.id] = &account;
  auto target = [&](const Statement& row) {
    const auto found = byAccount.find(row.text(0));
    return found == byAccount.end() ? nullptr : found->second;
  };

  // The brackets keep the clause whole when an AND is appended, also if it holds an OR at its top
  // level.
  std::string within;
  within.append("(").append(where).append(")");
  // Grants come in order of position, which within one account is the order they were first given.
  // Those to people marked as leaving are left out.
  Status done = forEachDetail(
      db,
      "SELECT g.account_id, g.email, g.access, COALESCE(g.expires_at, 0) FROM grants g "
      "JOIN accounts a ON a.id = g.account_id",
      within + " AND g.email NOT IN (SELECT email FROM leaving) ORDER BY g.position", bind,
      [&](Statement& row) {
        if (auto* account = target(row)) {
          account->grants.push_back({row.text(1),
                                     row.text(2) == "both" ? Access::Both : Access::Tokens,
                                     endOf(row.number(3))});
        }
      });
  if (!done)
    return fail(done.error());
  done = forEachDetail(
      db,
      "SELECT r.account_id, r.email FROM credential_requests r JOIN accounts a ON "
      "a.id = r.account_id",
      within + " AND r.email NOT IN (SELECT email FROM leaving) ORDER BY r.created, r.email", bind,
      [&](Statement& row) {
        if (auto* account = target(row)) {
          account->credentialRequests.push_back(row.text(1));
        }
      });
  if (!done)
    return fail(done.error());
  // Just the presence of a row is noted; the sealed blob is fetched separately by
  // sealedCredentials(). Nothing is appended to the clause here, so it needs no brackets.
  done = forEachDetail(
      db, "SELECT c.account_id FROM credentials c JOIN accounts a ON a.id = c.account_id", where,
      bind, [&](Statement& row) {
        if (auto* account = target(row))
          account->hasCredentials = true;
      });
  if (!done)
    return fail(done.error());
  return accounts;
}

} // namespace

Result<std::vector<Account>> SqliteTransaction::accountsVisibleTo(const std::string& uid,
                                                                  const std::string& email) {
  // The same binder serves the account query and the three detail queries, as each contains the
  // clause with ?1 and ?2. It captures by reference and is used within this call only.
  const Binder bind = [&](Statement& s) { s.bind(1, uid).bind(2, email); };
  // A writer's own changes are not in the file's version until it commits.
  if (writeLock_.owns_lock())
    return loadWithDetails(*db_, visibleTo, bind);
  // The version is read before the accounts, and reading it starts the transaction's snapshot. The
  // list loaded below thus belongs to exactly this version, even if another connection commits in
  // between.
  auto version = db_->dataVersion();
  if (!version)
    return fail(version.error());
  // The cache travels with the connection, so a version is compared only with versions this same
  // connection has reported.
  auto& cache = connection_->visibleAccounts;
  if (const auto* kept = cache.find(version.value(), uid, email))
    return *kept;
  auto loaded = loadWithDetails(*db_, visibleTo, bind);
  if (loaded)
    cache.keep(version.value(), uid, email, loaded.value());
  return loaded;
}

// An unknown id and an account whose owner is marked as leaving give the same answer, no account.
// The id is the primary key, so there is at most one row to take.
Result<std::optional<Account>> SqliteTransaction::findAccount(const std::string& id) {
  auto found = loadWithDetails(*db_, byId, [&](Statement& s) { s.bind(1, id); });
  if (!found)
    return fail(found.error());
  if (found.value().empty())
    return std::optional<Account>();
  return std::optional<Account>(std::move(found.value().front()));
}

// Writes the account row only: grants, requests and credentials in the Account are not stored. An
// id that exists already fails on the primary key.
Status SqliteTransaction::insertAccount(const Account& account) {
  Statement insert(*db_, "INSERT INTO accounts (id, owner_uid, owner_email, name, login, category, "
                         "sealed_secret, created) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  insert.bind(1, account.id)
      .bind(2, account.ownerUid)
      .bind(3, account.ownerEmail)
      .bind(4, account.name)
      .bind(5, account.login)
      .bind(6, account.category)
      .bind(7, account.sealedSecret)
      .bind(8, account.created);
  return insert.run();
}

Status SqliteTransaction::deleteAccount(const std::string& id) {
  Statement remove(*db_, "DELETE FROM accounts WHERE id = ?1");
  remove.bind(1, id);
  return remove.run();
}

Status SqliteTransaction::putGrant(const std::string& accountId, const Grant& grant) {
  // A new grant goes behind the account's others: with positions 1 and 3 present it gets 4, and
  // the first grant gets 1. Granting again to the same email changes access and end but keeps the
  // position, so the list does not reorder.
  Statement upsert(
      *db_, "INSERT INTO grants (account_id, email, access, position, expires_at) VALUES (?1, ?2, "
            "?3, (SELECT COALESCE(MAX(position), 0) + 1 FROM grants WHERE account_id = ?1), "
            "NULLIF(?4, 0)) ON CONFLICT (account_id, email) DO UPDATE SET access = "
            "excluded.access, expires_at = excluded.expires_at");
  upsert.bind(1, accountId)
      .bind(2, grant.email)
      .bind(3, accessName(grant.access))
      .bind(4, grant.expiresAt.value_or(0));
  return upsert.run();
}

// Lists grants whose end has come and leaves them in place. The end itself counts as ended: a
// grant with expires_at 5000 is found at now 5000 but not at 4999. Grants without an end hold
// NULL, for which the comparison is never true.
Result<std::vector<EndedGrant>> SqliteTransaction::endedGrants(std::int64_t now) {
  Statement query(*db_, "SELECT g.account_id, a.name, a.owner_uid, a.owner_email, g.email, "
                        "g.expires_at FROM grants g JOIN accounts a ON a.id = g.account_id "
                        "WHERE g.expires_at <= ?1 ORDER BY g.expires_at, g.account_id, g.email");
  query.bind(1, now);
  std::vector<EndedGrant> ended;
  for (;;) {
    auto row = query.next();
    if (!row)
      return fail(row.error());
    if (!row.value())
      return ended;
    ended.push_back({query.text(0), query.text(1), query.text(2), query.text(3), query.text(4),
                     query.number(5)});
  }
}

Result<bool> SqliteTransaction::removeGrant(const std::string& accountId,
                                            const std::string& email) {
  // The pending request goes first, so that it does not outlive the grant. The test catches errors
  // only; having found no request is a normal result. The answer returned below is about the grant
  // alone, so it is false when just a request was removed.
  if (auto removed = removeCredentialRequest(accountId, email); !removed)
    return removed;
  Statement remove(*db_, "DELETE FROM grants WHERE account_id = ?1 AND email = ?2");
  remove.bind(1, accountId).bind(2, email);
  return changed(remove);
}

Status SqliteTransaction::downgradeGrants(const std::string& accountId) {
  Statement update(*db_, "UPDATE grants SET access = 'tokens' WHERE account_id = ?1");
  update.bind(1, accountId);
  return update.run();
}

Status SqliteTransaction::addCredentialRequest(const std::string& accountId,
                                               const std::string& email, std::int64_t created) {
  // Asking again keeps the first request and its time, and with it the place in the account's
  // list.
  Statement insert(*db_,
                   "INSERT INTO credential_requests (account_id, email, created) VALUES (?1, ?2, "
                   "?3) ON CONFLICT (account_id, email) DO NOTHING");
  insert.bind(1, accountId).bind(2, email).bind(3, created);
  return insert.run();
}

Result<bool> SqliteTransaction::removeCredentialRequest(const std::string& accountId,
                                                        const std::string& email) {
  Statement remove(*db_, "DELETE FROM credential_requests WHERE account_id = ?1 AND email = ?2");
  remove.bind(1, accountId).bind(2, email);
  return changed(remove);
}

Result<std::optional<Bytes>> SqliteTransaction::sealedCredentials(const std::string& accountId) {
  return optionalBlob(*db_, "SELECT sealed FROM credentials WHERE account_id = ?1", accountId);
}

// An account has at most one credentials row, so a second call replaces the sealed blob. The
// account must exist, or the foreign key refuses the row.
Status SqliteTransaction::putCredentials(const std::string& accountId, const Bytes& sealed) {
  Statement upsert(*db_, "INSERT INTO credentials (account_id, sealed) VALUES (?1, ?2) "
                         "ON CONFLICT (account_id) DO UPDATE SET sealed = excluded.sealed");
  upsert.bind(1, accountId).bind(2, sealed);
  return upsert.run();
}

Result<bool> SqliteTransaction::removeCredentials(const std::string& accountId) {
  Statement remove(*db_, "DELETE FROM credentials WHERE account_id = ?1");
  remove.bind(1, accountId);
  return changed(remove);
}

namespace {

// The columns every event query reads, in the order readEvent takes them.
constexpr std::string_view eventColumns =
    "e.id, e.owner_uid, e.actor_uid, e.actor_email, e.account_name, e.action, e.created, "
    "e.account_id, e.count, e.folds, e.removed_count, e.removed_digest";

// Takes columns 0 to 11 in the order of eventColumns; a query that needs more appends them,
// starting at 12. Adding a shared column therefore shifts the numbers forEachChainedEvent reads.
Event readEvent(const Statement& row) {
  Event event{row.text(0), row.text(1),   row.text(2), row.text(3),   row.text(4),
              row.text(5), row.number(6), row.text(7), row.number(8), row.text(9)};
  // A count above zero marks an event that records a purge. Other events store 0, and their digest
  // column is not looked at.
  if (row.number(10) > 0)
    event.removal = Removal{row.number(10), row.blob(11)};
  return event;
}

Result<std::vector<Event>> readEvents(Statement& query) {
  std::vector<Event> events;
  for (;;) {
    auto row = query.next();
    if (!row)
      return fail(row.error());
    if (!row.value())
      return events;
    events.push_back(readEvent(query));
  }
}

} // namespace

Result<std::size_t> SqliteTransaction::countAccountsOwnedBy(const std::string& uid) {
  // COUNT(*) yields one row even when it counts nothing, so only an error needs checking. Accounts
  // of an owner marked as leaving are counted too, unlike in the account queries.
  Statement query(*db_, "SELECT COUNT(*) FROM accounts WHERE owner_uid = ?1");
  query.bind(1, uid);
  auto row = query.next();
  if (!row)
    return fail(row.error());
  return static_cast<std::size_t>(query.number(0));
}

Status SqliteTransaction::insertEvent(const Event& event, const Bytes& previous,
                                      const Bytes& hash) {
  // Without the writers' lock another writer could link to the same tip.
  if (!writeLock_.owns_lock())
    return fail("Events are written in write transactions only.");
  // The caller supplies both links, and they are stored as given. The row's seq, handed out by
  // AUTOINCREMENT, sets its place in the chain's reading order.
  Statement insert(*db_, "INSERT INTO events (id, owner_uid, actor_uid, actor_email, account_name, "
                         "action, created, account_id, count, folds, removed_count, "
                         "removed_digest, previous, hash) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
  insert.bind(1, event.id)
      .bind(2, event.ownerUid)
      .bind(3, event.actorUid)
      .bind(4, event.actorEmail)
      .bind(5, event.accountName)
      .bind(6, event.action)
      .bind(7, event.created)
      .bind(8, event.accountId)
      .bind(9, event.count)
      .bind(10, event.folds)
      .bind(11, event.removal ? event.removal->count : 0)
      .bind(12, event.removal ? event.removal->digest : Bytes())
      .bind(13, previous)
      .bind(14, hash);
  return insert.run();
}

// Sets the links of an event that is stored already and leaves its other columns alone. An id that
// matches nothing is not reported.
Status SqliteTransaction::linkEvent(const std::string& id, const Bytes& previous,
                                    const Bytes& hash) {
  Statement update(*db_, "UPDATE events SET previous = ?2, hash = ?3 WHERE id = ?1");
  update.bind(1, id).bind(2, previous).bind(3, hash);
  return update.run();
}

Status
SqliteTransaction::forEachChainedEvent(const std::function<Status(const ChainedEvent&)>& visit) {
  // Oldest first, the order in which the links were made. Rows are handed on one at a time, and
  // the first error from visit ends the walk and is returned. An event that was not purged has
  // NULL in purged_by, which arrives as an empty string.
  Statement query(*db_, std::string("SELECT ") + std::string(eventColumns) +
                            ", e.previous, e.hash, e.purged_by FROM events e ORDER BY e.seq");
  for (;;) {
    auto row = query.next();
    if (!row)
      return fail(row.error());
    if (!row.value())
      return {};
    if (auto done = visit({readEvent(query), query.blob(12), query.blob(13), query.text(14)});
        !done)
      return done;
  }
}

Result<std::vector<Event>> SqliteTransaction::eventsVisibleTo(const std::string& uid,
                                                              const std::string& before,
                                                              std::size_t limit) {
  // Pages run from newest to oldest, with before naming the last event already seen. With events
  // at seq 9, 7 and 4 and a limit of 2, the first page is 9 and 7; passing the id of 7 then gives
  // 4. An id that does not exist makes the comparison NULL and the page empty. Events that a later
  // one folds are hidden, and the extra test on f.folds matches the condition of the partial index
  // events_by_folds, so SQLite can use it.
  Statement query(
      *db_, std::string("SELECT ") + std::string(eventColumns) +
                " FROM events e WHERE (e.owner_uid = ?1 OR e.actor_uid = ?1) "
                "AND e.owner_uid NOT IN (SELECT uid FROM leaving) "
                "AND NOT EXISTS (SELECT 1 FROM leaving WHERE uid = ?1) "
                "AND NOT EXISTS (SELECT 1 FROM events f WHERE f.folds = e.id AND f.folds <> '') "
                "AND (?3 = '' OR e.seq < (SELECT seq FROM events WHERE id = ?3)) "
                "ORDER BY e.seq DESC LIMIT ?2");
  query.bind(1, uid).bind(2, static_cast<std::int64_t>(limit)).bind(3, before);
  return readEvents(query);
}

Result<std::optional<Event>> SqliteTransaction::latestEventBy(const std::string& actorUid,
                                                              const std::string& accountId) {
  // Latest means the highest seq, not the latest created time. Folded events and leaving people
  // are not filtered out here.
  Statement query(*db_, std::string("SELECT ") + std::string(eventColumns) +
                            " FROM events e WHERE e.actor_uid = ?1 AND e.account_id = ?2 "
                            "ORDER BY e.seq DESC LIMIT 1");
  query.bind(1, actorUid).bind(2, accountId);
  auto events = readEvents(query);
  if (!events)
    return fail(events.error());
  if (events.value().empty())
    return std::optional<Event>();
  return std::optional<Event>(std::move(events.value().front()));
}

Result<std::optional<ImportReceipt>> SqliteTransaction::importReceipt(const std::string& uid,
                                                                      const std::string& key,
                                                                      std::int64_t notBefore) {
  // A receipt older than notBefore counts as absent even while its row exists. The bound is
  // inclusive and fits the pruning in putImportReceipt: with notBefore 1000, a receipt from 1000
  // is found and kept, one from 999 is neither.
  Statement query(*db_, "SELECT body_digest, status, answer, created FROM import_receipts "
                        "WHERE uid = ?1 AND idempotency_key = ?2 AND created >= ?3");
  query.bind(1, uid).bind(2, key).bind(3, notBefore);
  auto row = query.next();
  if (!row)
    return fail(row.error());
  if (!row.value())
    return std::optional<ImportReceipt>();
  return std::optional<ImportReceipt>(ImportReceipt{
      uid, key, query.blob(0), static_cast<int>(query.number(1)), query.text(2), query.number(3)});
}

Status SqliteTransaction::putImportReceipt(const ImportReceipt& receipt, std::int64_t notBefore) {
  // An expired receipt under the same key goes with the others, so the key is free again.
  Statement prune(*db_, "DELETE FROM import_receipts WHERE created < ?1");
  prune.bind(1, notBefore);
  if (auto done = prune.run(); !done)
    return done;
  // A plain INSERT: a receipt for the same uid and key that is still current makes this fail on
  // the primary key instead of being overwritten.
  Statement insert(*db_, "INSERT INTO import_receipts (uid, idempotency_key, body_digest, status, "
                         "answer, created) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  insert.bind(1, receipt.uid)
      .bind(2, receipt.key)
      .bind(3, receipt.bodyDigest)
      .bind(4, static_cast<std::int64_t>(receipt.status))
      .bind(5, receipt.answer)
      .bind(6, receipt.created);
  return insert.run();
}

Status SqliteTransaction::markLeaving(const Leaver& leaver, std::int64_t marked) {
  // Marking twice refreshes the email but keeps the first time, and so the person's place in
  // leavers(). Nothing is deleted yet; the mark alone makes the account and history queries hide
  // the person's data.
  Statement mark(*db_, "INSERT INTO leaving (uid, email, marked) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT (uid) DO UPDATE SET email = excluded.email");
  mark.bind(1, leaver.uid).bind(2, leaver.email).bind(3, marked);
  return mark.run();
}

// Taking the mark away brings the data back into view, since marking removed none of it. False
// means there was no mark.
Result<bool> SqliteTransaction::restoreLeaving(const std::string& uid) {
  Statement unmark(*db_, "DELETE FROM leaving WHERE uid = ?1");
  unmark.bind(1, uid);
  return changed(unmark);
}

Result<std::vector<Leaver>> SqliteTransaction::leavers() {
  Statement query(*db_, "SELECT uid, email FROM leaving ORDER BY marked, uid");
  std::vector<Leaver> found;
  for (;;) {
    auto row = query.next();
    if (!row)
      return fail(row.error());
    if (!row.value())
      return found;
    found.push_back({query.text(0), query.text(1)});
  }
}

// Purges one person within the caller's transaction: their history is emptied under a new record,
// then their rows are deleted, their mark included. Until commit() the mark still stands for other
// connections, so an interrupted purge leaves the data hidden and the person listed in leavers().
Status SqliteTransaction::deleteUser(const Leaver& leaver, const Event& purgeRecord) {
  // Events about the person's own accounts are emptied in place rather than
  // deleted, so the chain keeps every link (store/event_chain.h). What they
  // did on someone else's account is part of that owner's history and stays.
  std::vector<Bytes> emptied;
  // The hashes are gathered in chain order before the UPDATE below, which clears owner_uid and
  // would leave nothing to find them by.
  Statement hashes(*db_, "SELECT hash FROM events WHERE owner_uid = ?1 AND purged_by IS NULL "
                         "ORDER BY seq");
  hashes.bind(1, leaver.uid);
  for (;;) {
    auto row = hashes.next();
    if (!row)
      return fail(row.error());
    if (!row.value())
      break;
    emptied.push_back(hashes.blob(0));
  }
  // Someone without events of their own gets no purge record. Otherwise a single record covers the
  // whole set: three events give one record made from their three hashes.
  if (!emptied.empty()) {
    Event record = purgeRecord;
    record.removal = removalOf(emptied);
    if (auto done = appendEvent(record); !done)
      return done;
    // The rows keep id, seq, previous and hash, so their neighbours' links still fit, and
    // purged_by points to the record that accounts for them. The match is by owner, so an event
    // appended above under leaver.uid would be emptied as well.
    Statement empty(*db_, "UPDATE events SET owner_uid = '', actor_uid = '', actor_email = '', "
                          "account_name = '', action = '', created = 0, account_id = '', "
                          "count = 0, folds = '', purged_by = ?2 "
                          "WHERE owner_uid = ?1 AND purged_by IS NULL");
    empty.bind(1, leaver.uid).bind(2, purgeRecord.id);
    if (auto done = empty.run(); !done)
      return done;
  }
  // Deleting the owned accounts cascades to the grants, requests and credentials on them. The
  // deletions by email then remove what the person held or asked for on other people's accounts.
  Statement accounts(*db_, "DELETE FROM accounts WHERE owner_uid = ?1");
  Statement grants(*db_, "DELETE FROM grants WHERE email = ?1");
  Statement requests(*db_, "DELETE FROM credential_requests WHERE email = ?1");
  Statement receipts(*db_, "DELETE FROM import_receipts WHERE uid = ?1");
  Statement mark(*db_, "DELETE FROM leaving WHERE uid = ?1");
  accounts.bind(1, leaver.uid);
  grants.bind(1, leaver.email);
  requests.bind(1, leaver.email);
  receipts.bind(1, leaver.uid);
  mark.bind(1, leaver.uid);
  for (Statement* statement : {&accounts, &grants, &requests, &receipts, &mark}) {
    if (auto done = statement->run(); !done)
      return done;
  }
  return {};
}

// Gives no value until putKeyCheck() has stored one. The row is the one recordedKeyCheck() reads,
// so both must keep using the same name.
Result<std::optional<Bytes>> SqliteTransaction::keyCheck() {
  return optionalBlob(*db_, "SELECT value FROM meta WHERE name = ?1", keyCheckRow);
}

Status SqliteTransaction::putKeyCheck(const Bytes& check) {
  Statement upsert(*db_, "INSERT INTO meta (name, value) VALUES (?1, ?2) "
                         "ON CONFLICT (name) DO UPDATE SET value = excluded.value");
  upsert.bind(1, keyCheckRow).bind(2, check);
  return upsert.run();
}

Result<std::optional<Bytes>> SqliteTransaction::metaValue(std::string_view name) {
  return optionalBlob(*db_, "SELECT value FROM meta WHERE name = ?1", name);
}

Status SqliteTransaction::putMetaValue(std::string_view name, const Bytes& value) {
  // These values share the meta table with the key check, so a name equal to keyCheckRow would
  // replace it.
  Statement upsert(*db_, "INSERT INTO meta (name, value) VALUES (?1, ?2) "
                         "ON CONFLICT (name) DO UPDATE SET value = excluded.value");
  upsert.bind(1, name).bind(2, value);
  return upsert.run();
}

Result<std::optional<Account>> SqliteTransaction::anyAccount() {
  // The clause has no parameters, hence the empty binder. The account comes without its details:
  // grants and requests are empty and the credentials flag is not filled in.
  auto found = loadAccounts(*db_, oldest, [](Statement&) {});
  if (!found)
    return fail(found.error());
  if (found.value().empty())
    return std::optional<Account>();
  return std::optional<Account>(std::move(found.value().front()));
}

} // namespace mossgate::vault::sqlite
