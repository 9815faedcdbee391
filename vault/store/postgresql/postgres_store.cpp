#include "store/postgresql/postgres_store.h"

#include "store/event_chain.h"
#include "store/postgresql/postgres_transaction.h"
#include "store/postgresql/schema.h"

namespace mossgate::vault::postgresql {
namespace {

// A read sees one snapshot from its first statement to its end, as a read of
// the SQLite store does; it never waits for writers and never conflicts.
constexpr const char* beginRead = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
// Writers queue on one advisory lock (released at COMMIT or ROLLBACK, also
// when the instance dies), so the checks a request makes and what it writes
// form one step, across instances as well as threads. Under READ COMMITTED
// each statement after the lock sees every write committed before it.
constexpr const char* beginWrite = "BEGIN; SELECT pg_advisory_xact_lock(7062461322911553002)";

} // namespace

Result<std::unique_ptr<PostgresStore>> PostgresStore::open(const std::string& uri,
                                                           std::size_t poolSize) {
  std::unique_ptr<PostgresStore> store(new PostgresStore(uri, poolSize == 0 ? 1 : poolSize));
  auto connection = Connection::open(uri);
  if (!connection)
    return fail(connection.error());
  if (auto migrated = migrate(*connection.value()); !migrated)
    return fail("Cannot prepare the database: " + migrated.error().message);
  store->open_ = 1;
  store->release(std::move(connection).value());
  OsRandom random;
  if (auto started = startEventChain(*store, random); !started)
    return fail("Cannot start the event chain: " + started.error().message);
  return store;
}

Result<PostgresStore::Lease> PostgresStore::acquire() {
  {
    std::unique_lock lock(lock_);
    released_.wait(lock, [&] { return !idle_.empty() || open_ < poolSize_; });
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease{std::move(connection), true};
    }
    ++open_;
  }
  auto connection = Connection::open(uri_);
  if (!connection) {
    const std::lock_guard lock(lock_);
    --open_;
    released_.notify_one();
    return fail(connection.error());
  }
  return Lease{std::move(connection).value(), false};
}

void PostgresStore::release(std::unique_ptr<Connection> connection) {
  const std::lock_guard lock(lock_);
  if (connection && !connection->broken() && connection->idle()) {
    idle_.push_back(std::move(connection));
  } else {
    --open_;
  }
  released_.notify_one();
}

Result<std::unique_ptr<VaultTransaction>> PostgresStore::begin(Mode mode) {
  // Pooled connections may all have died with a restarted server: each one
  // found broken is dropped and the next tried, up to a freshly opened one,
  // whose failure is the answer.
  for (;;) {
    auto lease = acquire();
    if (!lease)
      return fail(lease.error());
    auto& connection = *lease.value().connection;
    auto begun = connection.execute(mode == Mode::Write ? beginWrite : beginRead);
    if (begun) {
      return std::unique_ptr<VaultTransaction>(
          std::make_unique<PostgresTransaction>(*this, std::move(lease.value().connection)));
    }
    const bool retry = lease.value().reused && connection.broken();
    release(std::move(lease.value().connection));
    if (!retry)
      return fail(begun.error());
  }
}

} // namespace mossgate::vault::postgresql
