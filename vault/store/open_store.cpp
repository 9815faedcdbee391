/*
 * Opens one of the two backends and returns it as a VaultStore, so callers work with either alike.
 */
#include "store/open_store.h"

#include "store/postgresql/postgres_store.h"
#include "store/sqlite/sqlite_store.h"

namespace mossgate::vault {

bool isPostgresUri(const std::string& uri) {
  // Searching backwards from position 0 can match only there, which makes this a case-sensitive
  // prefix test.
  return uri.rfind("postgresql://", 0) == 0 || uri.rfind("postgres://", 0) == 0;
}

Result<std::unique_ptr<VaultStore>> openStore(const std::string& databaseUri,
                                              const std::filesystem::path& dataDir,
                                              std::size_t connections) {
  // Any non-empty URI goes to PostgreSQL; isPostgresUri is not consulted here.
  if (!databaseUri.empty()) {
    auto store = postgresql::PostgresStore::open(databaseUri, connections);
    if (!store)
      return fail(store.error());
    return std::unique_ptr<VaultStore>(std::move(store).value());
  }
  auto store = sqlite::SqliteStore::open(dataDir / "vault.db");
  if (!store)
    return fail(store.error());
  return std::unique_ptr<VaultStore>(std::move(store).value());
}

} // namespace mossgate::vault
