// Chooses the storage backend from the command line: PostgreSQL when a
// database URI is given, otherwise the SQLite file in the data folder.
#pragma once

#include "store/vault_store.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace mossgate::vault {

/** Whether `uri` names a PostgreSQL database (postgresql:// or postgres://). */
bool isPostgresUri(const std::string& uri);

/**
 * Opens the store: `databaseUri` when not empty, with up to `connections`
 * connections (one per worker thread), else `dataDir`/vault.db.
 */
Result<std::unique_ptr<VaultStore>> openStore(const std::string& databaseUri,
                                              const std::filesystem::path& dataDir,
                                              std::size_t connections);

} // namespace mossgate::vault
