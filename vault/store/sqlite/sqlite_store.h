// The embedded storage backend: one SQLite file in WAL mode. Connections are
// pooled so that readers run in parallel; writers are serialised in-process
// (SQLite admits one writer anyway, and a mutex queues them fairly instead of
// letting them spin on the busy handler).
#pragma once

#include "store/sqlite/database.h"
#include "store/sqlite/visible_accounts_cache.h"
#include "store/vault_store.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace mossgate::vault::sqlite {

/** A pooled connection, with what it remembers from one transaction to the next. */
struct Connection {
  std::unique_ptr<Database> db;
  VisibleAccountsCache visibleAccounts;
};

class SqliteStore final : public VaultStore {
public:
  /** Opens the file (created owner-only), migrating its schema to the newest version. */
  static Result<std::unique_ptr<SqliteStore>> open(const std::filesystem::path& file);

  Result<std::unique_ptr<VaultTransaction>> begin(Mode mode) override;

  /** Takes a connection from the pool, opening one when none is idle. */
  Result<std::unique_ptr<Connection>> acquire();
  /** Returns a connection to the pool; one still inside a transaction is closed instead. */
  void release(std::unique_ptr<Connection> connection);
  std::mutex& writeLock() { return writeLock_; }

private:
  explicit SqliteStore(std::filesystem::path file) : file_(std::move(file)) {}

  std::filesystem::path file_;
  std::mutex poolLock_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::mutex writeLock_;
};

} // namespace mossgate::vault::sqlite
