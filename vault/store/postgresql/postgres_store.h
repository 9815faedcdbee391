// The storage backend for several service instances: one PostgreSQL database
// reached through libpq. Each instance keeps a pool of connections, one per
// worker thread; Write transactions are serialised across every instance by
// an advisory lock in the database itself, so what one instance checks before
// it writes cannot be changed by another in between.
#pragma once

#include "store/postgresql/connection.h"
#include "store/vault_store.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mossgate::vault::postgresql {

class PostgresStore final : public VaultStore {
public:
  /** Connects to `uri` and migrates the schema; keeps at most `poolSize` connections. */
  static Result<std::unique_ptr<PostgresStore>> open(const std::string& uri, std::size_t poolSize);

  Result<std::unique_ptr<VaultTransaction>> begin(Mode mode) override;

  /** Returns a connection to the pool; a broken one, or one inside a transaction, is closed. */
  void release(std::unique_ptr<Connection> connection);

private:
  struct Lease {
    std::unique_ptr<Connection> connection;
    bool reused = false; // taken from the pool rather than opened just now
  };

  PostgresStore(std::string uri, std::size_t poolSize)
      : uri_(std::move(uri)), poolSize_(poolSize) {}
  /** Waits while every connection is in use; opens one when none is idle. */
  Result<Lease> acquire();

  std::string uri_;
  std::size_t poolSize_;
  std::mutex lock_;
  std::condition_variable released_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t open_ = 0; // idle plus in use
};

} // namespace mossgate::vault::postgresql
