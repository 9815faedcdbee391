/*
 * Carries out the vault's reads and writes as parameterised SQL on one leased connection, which
 * goes back to the pool when the transaction object is destroyed, rolled back unless commit
 * succeeded. Account reads share one loader that takes a WHERE clause, and event reads share one
 * column list and its decoder. New events arrive through appendEvent, which reads the chain's tip
 * with metaValue, stores the row with insertEvent and then moves the tip with putMetaValue.
 * Marking someone as leaving only hides their data from the main reads; deleteUser later empties
 * or deletes it, in an order the event chain depends on.
 */
#include "store/postgresql/postgres_transaction.h"

#include "store/event_chain.h"

#include <unordered_map>

namespace mossgate::vault::postgresql {
namespace {

// Account queries share their column list and differ only in a fixed WHERE
// clause chosen from these constants; values are always parameters. People
// marked as leaving are answered as if their purge were done already: their
// accounts are gone for everyone, and they themselves have nothing.
constexpr std::string_view visibleTo =
    "(a.owner_uid = $1 OR a.id IN (SELECT account_id FROM grants WHERE email = $2)) "
    "AND a.owner_uid NOT IN (SELECT uid FROM leaving) "
    "AND NOT EXISTS (SELECT 1 FROM leaving WHERE uid = $1)";
constexpr std::string_view byId = "a.id = $1 AND a.owner_uid NOT IN (SELECT uid FROM leaving)";
// Takes no parameters and ignores the leaving table, so an account whose owner is marked can still
// be picked. The id breaks ties between equal creation times; with no accounts the subquery is
// NULL and nothing matches.
constexpr std::string_view oldest = "a.id = (SELECT id FROM accounts ORDER BY created, id LIMIT 1)";

// These words are what the access column stores. loadWithDetails compares with "both" and
// downgradeGrants writes 'tokens' directly in its SQL, so a change here has to be made in those
// places too.
std::string accessName(Access access) {
  return access == Access::Both ? "both" : "tokens";
}

/** A grant's end as its column reads through COALESCE(expires_at, 0). */
std::optional<std::int64_t> endOf(std::int64_t stored) {
  // 0 stands for "no end" on the way in and out: putGrant turns it into NULL with NULLIF, and the
  // COALESCE in the query turns NULL back into 0.
  return stored == 0 ? std::nullopt : std::optional<std::int64_t>(stored);
}

// Meant for fixed SQL pieces, with values passed as parameters. Connection::run prepares and
// remembers a statement for each distinct text, so a value placed in the text would add another
// prepared statement for each new value.
std::string joined(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string text;
  text.append(a).append(b).append(c);
  return text;
}

// The clause must refer to accounts by the alias a, and `params` must match the numbers it uses.
// Only the account's own columns are filled in; grants, requests and the credentials flag are left
// to loadWithDetails.
Result<std::vector<Account>> loadAccounts(Connection& db, std::string_view where,
                                          const std::vector<Param>& params) {
  auto rows = db.run(joined("SELECT a.id, a.owner_uid, a.owner_email, a.name, a.login, "
                            "a.category, a.sealed_secret, a.created FROM accounts a WHERE ",
                            where, " ORDER BY a.created, a.id"),
                     params);
  if (!rows)
    return fail(rows.error());
  const Rows& found = rows.value();
  std::vector<Account> accounts;
  accounts.reserve(static_cast<std::size_t>(found.size()));
  for (int row = 0; row < found.size(); ++row) {
    // Columns are read by position, so these numbers must follow the SELECT list above: a column
    // inserted in the middle shifts all those after it.
    Account account;
    account.id = found.text(row, 0);
    account.ownerUid = found.text(row, 1);
    account.ownerEmail = found.text(row, 2);
    account.name = found.text(row, 3);
    account.login = found.text(row, 4);
    account.category = found.text(row, 5);
    account.sealedSecret = found.bytes(row, 6);
    account.created = found.number(row, 7);
    accounts.push_back(std::move(account));
  }
  return accounts;
}

// Runs four statements however many accounts match: the accounts, then grants, requests and
// credentials, each repeating the same clause and parameters, with the rows joined up by account
// id in memory. The four results agree because a read transaction keeps one snapshot and a write
// transaction holds the writers' lock.
Result<std::vector<Account>> loadWithDetails(Connection& db, std::string_view where,
                                             const std::vector<Param>& params) {
  auto loaded = loadAccounts(db, where, params);
  if (!loaded)
    return loaded;
  auto accounts = std::move(loaded).value();
  // Holds pointers into `accounts`, so that vector must not grow, shrink or be reordered while the
  // map is in use.
  std::unordered_map<std::string, Account*> byAccount;
  for (auto& account : accounts)
    byAccount[account.id] = &account;
  // Gives null for a row whose account was not loaded, and the loops below skip such a row.
  auto target = [&](const Rows& rows, int row) {
    const auto found = byAccount.find(rows.text(row, 0));
    return found == byAccount.end() ? nullptr : found->second;
  };
  // The grants and requests queries append a further AND. The brackets keep a clause with an OR at
  // its top level from binding to that AND in part, which would let rows past the filter on
  // leaving people.
  const std::string within = joined("(", where, ")");

  // Grants come in the order putGrant numbered them. expires_at is returned but not compared with
  // the time, so a grant whose end has passed is still listed until it is removed.
  auto grants =
      db.run(joined("SELECT g.account_id, g.email, g.access, COALESCE(g.expires_at, 0) FROM grants "
                    "g JOIN accounts a ON a.id = g.account_id WHERE ",
                    within, " AND g.email NOT IN (SELECT email FROM leaving) ORDER BY g.position"),
             params);
  if (!grants)
    return fail(grants.error());
  const Rows& granted = grants.value();
  for (int row = 0; row < granted.size(); ++row) {
    if (auto* account = target(granted, row)) {
      // Any stored text other than "both" is read as Access::Tokens.
      account->grants.push_back({granted.text(row, 1),
                                 granted.text(row, 2) == "both" ? Access::Both : Access::Tokens,
                                 endOf(granted.number(row, 3))});
    }
  }

  auto requests = db.run(
      joined("SELECT r.account_id, r.email FROM credential_requests r "
             "JOIN accounts a ON a.id = r.account_id WHERE ",
             within, " AND r.email NOT IN (SELECT email FROM leaving) ORDER BY r.created, r.email"),
      params);
  if (!requests)
    return fail(requests.error());
  for (int row = 0; row < requests.value().size(); ++row) {
    if (auto* account = target(requests.value(), row))
      account->credentialRequests.push_back(requests.value().text(row, 1));
  }

  // Selects only the account id: the sealed bytes stay in the database, and a matching row is
  // enough to set the flag. sealedCredentials fetches the bytes themselves. Nothing follows the
  // clause here, so it needs no brackets.
  auto credentials = db.run(joined("SELECT c.account_id FROM credentials c "
                                   "JOIN accounts a ON a.id = c.account_id WHERE ",
                                   where),
                            params);
  if (!credentials)
    return fail(credentials.error());
  for (int row = 0; row < credentials.value().size(); ++row) {
    if (auto* account = target(credentials.value(), row))
      account->hasCredentials = true;
  }
  return accounts;
}

/** The one bytea a query finds, or none when it finds no row. */
Result<std::optional<Bytes>> optionalBytes(Connection& db, const std::string& sql,
                                           std::string_view key) {
  // `sql` must use exactly one parameter, the key. A missing row gives an empty optional, while a
  // row holding zero bytes gives an optional with empty Bytes, so callers can tell the two apart.
  auto rows = db.run(sql, {Param::text(key)});
  if (!rows)
    return fail(rows.error());
  if (rows.value().size() == 0)
    return std::optional<Bytes>();
  return std::optional<Bytes>(rows.value().bytes(0, 0));
}

std::optional<Account> first(std::vector<Account> accounts) {
  if (accounts.empty())
    return std::nullopt;
  return std::move(accounts.front());
}

} // namespace

// The rollback has to come before release, because the store closes a connection that is still
// inside a transaction instead of pooling it. It also frees the writers' lock. A broken connection
// is handed back as it is, and release drops it. The store must outlive the transaction.
PostgresTransaction::~PostgresTransaction() {
  if (!committed_ && !db_->broken())
    (void)db_->execute("ROLLBACK");
  store_.release(std::move(db_));
}

Status PostgresTransaction::commit() {
  auto done = db_->commit();
  // Stays false when the server answered COMMIT with ROLLBACK, so the destructor sends its own
  // ROLLBACK; outside a transaction PostgreSQL answers that with a mere warning.
  committed_ = done.ok();
  return done;
}

// Drops the result, so a statement that matched no row counts as success. Methods whose callers
// need to know whether something was there use changed instead.
Status PostgresTransaction::run(const std::string& sql, const std::vector<Param>& params) {
  auto done = db_->run(sql, params);
  if (!done)
    return fail(done.error());
  return {};
}

// Keeps two outcomes apart: an error means that the statement failed, false that it ran and
// touched no row.
Result<bool> PostgresTransaction::changed(const std::string& sql,
                                          const std::vector<Param>& params) {
  auto done = db_->run(sql, params);
  if (!done)
    return fail(done.error());
  return done.value().changed() > 0;
}

Result<std::vector<Account>> PostgresTransaction::accountsVisibleTo(const std::string& uid,
                                                                    const std::string& email) {
  // The order matters: visibleTo compares $1 with owners and with the leaving table, and $2 with
  // the addresses in grants.
  return loadWithDetails(*db_, visibleTo, {Param::text(uid), Param::text(email)});
}

// An account whose owner is marked as leaving gives the same empty answer as an unknown id.
Result<std::optional<Account>> PostgresTransaction::findAccount(const std::string& id) {
  auto found = loadWithDetails(*db_, byId, {Param::text(id)});
  if (!found)
    return fail(found.error());
  return first(std::move(found).value());
}

// Writes the account's own row only. Grants, credential requests and credentials held in `account`
// are not stored here; they have their own methods.
Status PostgresTransaction::insertAccount(const Account& account) {
  return run("INSERT INTO accounts (id, owner_uid, owner_email, name, login, category, "
             "sealed_secret, created) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
             {Param::text(account.id), Param::text(account.ownerUid),
              Param::text(account.ownerEmail), Param::text(account.name),
              Param::text(account.login), Param::text(account.category),
              Param::bytes(account.sealedSecret), Param::number(account.created)});
}

// Succeeds also when no account has this id.
Status PostgresTransaction::deleteAccount(const std::string& id) {
  return run("DELETE FROM accounts WHERE id = $1", {Param::text(id)});
}

// A new grant goes to the end of the account's list: with positions 1 and 2 taken it gets 3, and
// the first one gets 1. Granting again to the same address changes access and end but keeps the
// position, so the list does not reorder. The cast to bigint is needed because the parameter has
// no declared type: next to the literal 0 it would be taken as a 32-bit integer, and a larger end
// would be refused.
Status PostgresTransaction::putGrant(const std::string& accountId, const Grant& grant) {
  return run("INSERT INTO grants (account_id, email, access, position, expires_at) VALUES ($1, "
             "$2, $3, (SELECT COALESCE(MAX(position), 0) + 1 FROM grants WHERE account_id = $1), "
             "NULLIF($4::bigint, 0)) ON CONFLICT (account_id, email) DO UPDATE SET access = "
             "excluded.access, expires_at = excluded.expires_at",
             {Param::text(accountId), Param::text(grant.email),
              Param::text(accessName(grant.access)), Param::number(grant.expiresAt.value_or(0))});
}

// The end itself counts as ended: with `now` at 100, a grant ending at 100 is returned and one
// ending at 101 is not. Grants without an end hold NULL, which the comparison does not match. This
// only reads; removing them is a separate call.
Result<std::vector<EndedGrant>> PostgresTransaction::endedGrants(std::int64_t now) {
  auto rows = db_->run("SELECT g.account_id, a.name, a.owner_uid, a.owner_email, g.email, "
                       "g.expires_at FROM grants g JOIN accounts a ON a.id = g.account_id "
                       "WHERE g.expires_at <= $1 ORDER BY g.expires_at, g.account_id, g.email",
                       {Param::number(now)});
  if (!rows)
    return fail(rows.error());
  const Rows& found = rows.value();
  std::vector<EndedGrant> ended;
  ended.reserve(static_cast<std::size_t>(found.size()));
  for (int row = 0; row < found.size(); ++row) {
    ended.push_back({found.text(row, 0), found.text(row, 1), found.text(row, 2), found.text(row, 3),
                     found.text(row, 4), found.number(row, 5)});
  }
  return ended;
}

Result<bool> PostgresTransaction::removeGrant(const std::string& accountId,
                                              const std::string& email) {
  // The person's pending request goes along with the grant. Whether there was one is not reported:
  // the answer speaks of the grant alone, though a failure here stops the method before the grant
  // is touched.
  if (auto removed = removeCredentialRequest(accountId, email); !removed)
    return removed;
  return changed("DELETE FROM grants WHERE account_id = $1 AND email = $2",
                 {Param::text(accountId), Param::text(email)});
}

// Applies to every grant of the account and leaves their ends and positions as they are.
Status PostgresTransaction::downgradeGrants(const std::string& accountId) {
  return run("UPDATE grants SET access = 'tokens' WHERE account_id = $1", {Param::text(accountId)});
}

Status PostgresTransaction::addCredentialRequest(const std::string& accountId,
                                                 const std::string& email, std::int64_t created) {
  // Asking again keeps the first request's time, and with it its place in the list, which
  // loadWithDetails sorts by that time.
  return run("INSERT INTO credential_requests (account_id, email, created) VALUES ($1, $2, $3) "
             "ON CONFLICT (account_id, email) DO NOTHING",
             {Param::text(accountId), Param::text(email), Param::number(created)});
}

Result<bool> PostgresTransaction::removeCredentialRequest(const std::string& accountId,
                                                          const std::string& email) {
  return changed("DELETE FROM credential_requests WHERE account_id = $1 AND email = $2",
                 {Param::text(accountId), Param::text(email)});
}

Result<std::optional<Bytes>> PostgresTransaction::sealedCredentials(const std::string& accountId) {
  return optionalBytes(*db_, "SELECT sealed FROM credentials WHERE account_id = $1", accountId);
}

Status PostgresTransaction::putCredentials(const std::string& accountId, const Bytes& sealed) {
  // An account has one row of credentials, so storing new ones replaces the old bytes.
  return run("INSERT INTO credentials (account_id, sealed) VALUES ($1, $2) "
             "ON CONFLICT (account_id) DO UPDATE SET sealed = excluded.sealed",
             {Param::text(accountId), Param::bytes(sealed)});
}

Result<bool> PostgresTransaction::removeCredentials(const std::string& accountId) {
  return changed("DELETE FROM credentials WHERE account_id = $1", {Param::text(accountId)});
}

namespace {

// The columns every event query reads, in the order eventAt takes them.
constexpr std::string_view eventColumns =
    "e.id, e.owner_uid, e.actor_uid, e.actor_email, e.account_name, e.action, e.created, "
    "e.account_id, e.count, e.folds, e.removed_count, e.removed_digest";
// Rows the chain's walk fetches at a time, so that a long history is never held whole.
constexpr std::int64_t chainBatch = 5000;

// Fills Event by position, so eventColumns, the fields' order in Event and these indexes must
// change together. The account id, for example, is column 7, after the creation time.
Event eventAt(const Rows& rows, int row) {
  Event event{rows.text(row, 0),   rows.text(row, 1), rows.text(row, 2),   rows.text(row, 3),
              rows.text(row, 4),   rows.text(row, 5), rows.number(row, 6), rows.text(row, 7),
              rows.number(row, 8), rows.text(row, 9)};
  // insertEvent stores a count of 0 for an event without a removal, so 0 is read back as none.
  // eventHash encodes a missing removal as 0 and an empty digest, which lets the hash come out the
  // same after the round trip.
  if (rows.number(row, 10) > 0)
    event.removal = Removal{rows.number(row, 10), rows.bytes(row, 11)};
  return event;
}

std::vector<Event> eventsOf(const Rows& rows) {
  std::vector<Event> events;
  events.reserve(static_cast<std::size_t>(rows.size()));
  for (int row = 0; row < rows.size(); ++row)
    events.push_back(eventAt(rows, row));
  return events;
}

} // namespace

// COUNT(*) yields one row even when nothing matches, so row 0 can be read without a check.
// Accounts merely shared with the person are not counted.
Result<std::size_t> PostgresTransaction::countAccountsOwnedBy(const std::string& uid) {
  auto rows = db_->run("SELECT COUNT(*) FROM accounts WHERE owner_uid = $1", {Param::text(uid)});
  if (!rows)
    return fail(rows.error());
  return static_cast<std::size_t>(rows.value().number(0, 0));
}

// Stores the links it is given and does not move the tip. Events should therefore come through
// appendEvent: a row inserted directly would leave the recorded tip behind, and verifyEventChain
// would report the history as broken.
Status PostgresTransaction::insertEvent(const Event& event, const Bytes& previous,
                                        const Bytes& hash) {
  // A read transaction is READ ONLY, so the insert fails there: only writers,
  // who hold the advisory lock, ever link to the tip. seq is taken under that
  // lock too, so its order is the chain's.
  return run("INSERT INTO events (id, owner_uid, actor_uid, actor_email, account_name, action, "
             "created, account_id, count, folds, removed_count, removed_digest, previous, hash) "
             "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)",
             {Param::text(event.id), Param::text(event.ownerUid), Param::text(event.actorUid),
              Param::text(event.actorEmail), Param::text(event.accountName),
              Param::text(event.action), Param::number(event.created), Param::text(event.accountId),
              Param::number(event.count), Param::text(event.folds),
              Param::number(event.removal ? event.removal->count : 0),
              Param::bytes(event.removal ? event.removal->digest : Bytes()), Param::bytes(previous),
              Param::bytes(hash)});
}

// Sets only the links, leaving the event's fields alone. startEventChain uses it to chain events
// that were stored before the chain began.
Status PostgresTransaction::linkEvent(const std::string& id, const Bytes& previous,
                                      const Bytes& hash) {
  return run("UPDATE events SET previous = $2, hash = $3 WHERE id = $1",
             {Param::text(id), Param::bytes(previous), Param::bytes(hash)});
}

// Walks the history in batches, each starting after the last seq visited. With 12,000 events the
// batches hold 5000, 5000 and 2000 rows, and the short one ends the walk; with exactly 5000 a
// second, empty batch ends it. Gaps in seq do no harm. A failure from `visit` stops the walk at
// once and is returned as it is, which verifyEventChain uses to stop at the first broken event.
Status
PostgresTransaction::forEachChainedEvent(const std::function<Status(const ChainedEvent&)>& visit) {
  std::int64_t after = 0;
  for (;;) {
    auto rows = db_->run(joined("SELECT ", eventColumns,
                                ", e.previous, e.hash, COALESCE(e.purged_by, ''), e.seq "
                                "FROM events e WHERE e.seq > $1 ORDER BY e.seq LIMIT $2"),
                         {Param::number(after), Param::number(chainBatch)});
    if (!rows)
      return fail(rows.error());
    const Rows& found = rows.value();
    for (int row = 0; row < found.size(); ++row) {
      // eventColumns takes up columns 0 to 11, so the extra ones start at 12. Adding an event
      // column moves all four.
      if (auto done = visit({eventAt(found, row), found.bytes(row, 12), found.bytes(row, 13),
                             found.text(row, 14)});
          !done)
        return done;
      after = found.number(row, 15);
    }
    if (found.size() < chainBatch)
      return {};
  }
}

// Returns the newest events first. An empty `before` starts at the latest one; otherwise only
// events written before the one with that id are returned, so passing the last id of one page
// gives the next. An id that no event has makes the subquery NULL and the page empty. An event
// that another one names in its folds is left out, since the later one stands in for it.
Result<std::vector<Event>> PostgresTransaction::eventsVisibleTo(const std::string& uid,
                                                                const std::string& before,
                                                                std::size_t limit) {
  // seq is taken under the writers' lock, so its order is the order of the writes.
  auto rows = db_->run(
      joined("SELECT ", eventColumns,
             " FROM events e WHERE (e.owner_uid = $1 OR e.actor_uid = $1) "
             "AND e.owner_uid NOT IN (SELECT uid FROM leaving) "
             "AND NOT EXISTS (SELECT 1 FROM leaving WHERE uid = $1) "
             "AND NOT EXISTS (SELECT 1 FROM events f WHERE f.folds = e.id AND f.folds <> '') "
             "AND ($3 = '' OR e.seq < (SELECT seq FROM events WHERE id = $3)) "
             "ORDER BY e.seq DESC LIMIT $2"),
      {Param::text(uid), Param::number(static_cast<std::int64_t>(limit)), Param::text(before)});
  if (!rows)
    return fail(rows.error());
  return eventsOf(rows.value());
}

Result<std::optional<Event>> PostgresTransaction::latestEventBy(const std::string& actorUid,
                                                                const std::string& accountId) {
  // "Latest" goes by seq, the order of writing, and not by the created time, which the caller
  // supplies.
  auto rows = db_->run(joined("SELECT ", eventColumns,
                              " FROM events e WHERE e.actor_uid = $1 AND e.account_id = $2 "
                              "ORDER BY e.seq DESC LIMIT 1"),
                       {Param::text(actorUid), Param::text(accountId)});
  if (!rows)
    return fail(rows.error());
  auto events = eventsOf(rows.value());
  if (events.empty())
    return std::optional<Event>();
  return std::optional<Event>(std::move(events.front()));
}

// A receipt older than `notBefore` is treated as absent even while its row still exists. The body
// digest is returned but not compared here, so telling a repeated request from a different one
// under the same key is up to the caller.
Result<std::optional<ImportReceipt>> PostgresTransaction::importReceipt(const std::string& uid,
                                                                        const std::string& key,
                                                                        std::int64_t notBefore) {
  auto rows = db_->run("SELECT body_digest, status, answer, created FROM import_receipts "
                       "WHERE uid = $1 AND idempotency_key = $2 AND created >= $3",
                       {Param::text(uid), Param::text(key), Param::number(notBefore)});
  if (!rows)
    return fail(rows.error());
  const Rows& found = rows.value();
  if (found.size() == 0)
    return std::optional<ImportReceipt>();
  return std::optional<ImportReceipt>(ImportReceipt{uid, key, found.bytes(0, 0),
                                                    static_cast<int>(found.number(0, 1)),
                                                    found.text(0, 2), found.number(0, 3)});
}

// Clears out expired receipts of everyone, not just this person's. The limit agrees with
// importReceipt: a receipt created exactly at `notBefore` is still found there and is kept here.
Status PostgresTransaction::putImportReceipt(const ImportReceipt& receipt, std::int64_t notBefore) {
  // An expired receipt under the same key goes with the others, so the key is free again.
  if (auto done = run("DELETE FROM import_receipts WHERE created < $1", {Param::number(notBefore)});
      !done)
    return done;
  return run("INSERT INTO import_receipts (uid, idempotency_key, body_digest, status, answer, "
             "created) VALUES ($1, $2, $3, $4, $5, $6)",
             {Param::text(receipt.uid), Param::text(receipt.key), Param::bytes(receipt.bodyDigest),
              Param::number(receipt.status), Param::text(receipt.answer),
              Param::number(receipt.created)});
}

// Marking someone twice keeps the first time and takes over the newer address. No other table
// changes, which is why restoreLeaving can undo it by deleting this one row.
Status PostgresTransaction::markLeaving(const Leaver& leaver, std::int64_t marked) {
  return run("INSERT INTO leaving (uid, email, marked) VALUES ($1, $2, $3) "
             "ON CONFLICT (uid) DO UPDATE SET email = excluded.email",
             {Param::text(leaver.uid), Param::text(leaver.email), Param::number(marked)});
}

// False means that the person was not marked, for example because deleteUser has already finished
// and removed the mark.
Result<bool> PostgresTransaction::restoreLeaving(const std::string& uid) {
  return changed("DELETE FROM leaving WHERE uid = $1", {Param::text(uid)});
}

Result<std::vector<Leaver>> PostgresTransaction::leavers() {
  // Whoever was marked first comes first, with the uid settling equal times.
  auto rows = db_->run("SELECT uid, email, marked FROM leaving ORDER BY marked, uid");
  if (!rows)
    return fail(rows.error());
  std::vector<Leaver> found;
  found.reserve(static_cast<std::size_t>(rows.value().size()));
  for (int row = 0; row < rows.value().size(); ++row) {
    found.push_back(
        {rows.value().text(row, 0), rows.value().text(row, 1), rows.value().number(row, 2)});
  }
  return found;
}

// Works in a fixed order: collect the hashes of the person's events, append the record that
// vouches for them, empty the rows, then delete the rest. `purgeRecord` must not name the leaver
// as its owner, because the UPDATE below would then match the new record and empty it too.
Status PostgresTransaction::deleteUser(const Leaver& leaver, const Event& purgeRecord) {
  // Events about the person's own accounts are emptied in place rather than
  // deleted, so the chain keeps every link (store/event_chain.h). What they
  // did on someone else's account is part of that owner's history and stays.
  auto hashes = db_->run("SELECT hash FROM events WHERE owner_uid = $1 AND purged_by IS NULL "
                         "ORDER BY seq",
                         {Param::text(leaver.uid)});
  if (!hashes)
    return fail(hashes.error());
  // Someone without events of their own gets no purge record, as a removal with a count of 0 would
  // be read back as none.
  if (hashes.value().size() > 0) {
    std::vector<Bytes> emptied;
    for (int row = 0; row < hashes.value().size(); ++row)
      emptied.push_back(hashes.value().bytes(row, 0));
    Event record = purgeRecord;
    // Must be set before appendEvent, since the record's hash covers it. The hashes are in seq
    // order, the order in which verification gathers them; for three events the record holds the
    // count 3 and one digest over the three hashes joined.
    record.removal = removalOf(emptied);
    if (auto done = appendEvent(record); !done)
      return done;
    // Leaves seq, previous and hash untouched, so the neighbouring links still match. purged_by
    // ties each row to its record, and the test for NULL keeps rows from an earlier purge with
    // theirs. verifyEventChain reports a purged row that still has a name, an address or an
    // action, so a new event field that tells of a person belongs in this list too.
    if (auto done = run("UPDATE events SET owner_uid = '', actor_uid = '', actor_email = '', "
                        "account_name = '', action = '', created = 0, account_id = '', "
                        "count = 0, folds = '', purged_by = $2 "
                        "WHERE owner_uid = $1 AND purged_by IS NULL",
                        {Param::text(leaver.uid), Param::text(purgeRecord.id)});
        !done)
      return done;
  }
  // Grants and credential requests know a person by address, the other tables by uid. All of it
  // belongs to the caller's transaction, so a failure halfway leaves nothing deleted once that is
  // rolled back.
  const std::vector<std::pair<const char*, std::string>> steps = {
      {"DELETE FROM accounts WHERE owner_uid = $1", leaver.uid},
      {"DELETE FROM grants WHERE email = $1", leaver.email},
      {"DELETE FROM credential_requests WHERE email = $1", leaver.email},
      {"DELETE FROM import_receipts WHERE uid = $1", leaver.uid},
      {"DELETE FROM leaving WHERE uid = $1", leaver.uid},
  };
  for (const auto& [sql, value] : steps) {
    if (auto done = run(sql, {Param::text(value)}); !done)
      return done;
  }
  return {};
}

// Shares the meta table with the event chain's rows and is kept apart from them by its name; none
// is returned until putKeyCheck has stored a value.
Result<std::optional<Bytes>> PostgresTransaction::keyCheck() {
  return optionalBytes(*db_, "SELECT value FROM meta WHERE name = $1", keyCheckRow);
}

Status PostgresTransaction::putKeyCheck(const Bytes& check) {
  return run("INSERT INTO meta (name, value) VALUES ($1, $2) "
             "ON CONFLICT (name) DO UPDATE SET value = excluded.value",
             {Param::text(keyCheckRow), Param::bytes(check)});
}

// An absent row is no error here. startEventChain takes it as a chain still to be started, whereas
// appendEvent refuses to go on without a tip.
Result<std::optional<Bytes>> PostgresTransaction::metaValue(std::string_view name) {
  return optionalBytes(*db_, "SELECT value FROM meta WHERE name = $1", name);
}

// Replaces the value under a name that exists already, so the chain's tip stays one row however
// many events are appended.
Status PostgresTransaction::putMetaValue(std::string_view name, const Bytes& value) {
  return run("INSERT INTO meta (name, value) VALUES ($1, $2) "
             "ON CONFLICT (name) DO UPDATE SET value = excluded.value",
             {Param::text(name), Param::bytes(value)});
}

Result<std::optional<Account>> PostgresTransaction::anyAccount() {
  // Uses the plain loader, so the account comes without its grants, requests and credentials flag.
  auto found = loadAccounts(*db_, oldest, {});
  if (!found)
    return fail(found.error());
  return first(std::move(found).value());
}

} // namespace mossgate::vault::postgresql
