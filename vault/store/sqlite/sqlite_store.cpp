#include "store/sqlite/sqlite_store.h"

#include "store/sqlite/schema.h"
#include "store/sqlite/sqlite_transaction.h"

namespace mossgate::vault::sqlite {

Result<std::unique_ptr<SqliteStore>> SqliteStore::open(const std::filesystem::path& file) {
  std::unique_ptr<SqliteStore> store(new SqliteStore(file));
  auto db = Database::open(file);
  if (!db)
    return fail(db.error());
  if (auto migrated = migrate(*db.value()); !migrated) {
    return fail("Cannot prepare the database " + file.string() + ": " + migrated.error().message);
  }
  store->release(std::move(db).value());
  return store;
}

Result<std::unique_ptr<Database>> SqliteStore::acquire() {
  {
    const std::lock_guard lock(poolLock_);
    if (!idle_.empty()) {
      auto db = std::move(idle_.back());
      idle_.pop_back();
      return db;
    }
  }
  return Database::open(file_);
}

void SqliteStore::release(std::unique_ptr<Database> db) {
  const std::lock_guard lock(poolLock_);
  idle_.push_back(std::move(db));
}

Result<std::unique_ptr<VaultTransaction>> SqliteStore::begin(Mode mode) {
  std::unique_lock<std::mutex> writing;
  if (mode == Mode::Write)
    writing = std::unique_lock(writeLock_);
  auto db = acquire();
  if (!db)
    return fail(db.error());
  auto transaction =
      std::make_unique<SqliteTransaction>(*this, std::move(db).value(), std::move(writing));
  if (!transaction->started())
    return fail(transaction->started().error());
  return std::unique_ptr<VaultTransaction>(std::move(transaction));
}

} // namespace mossgate::vault::sqlite
