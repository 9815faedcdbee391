// Backups of the SQLite store, taken while the service runs, and their
// restore into a new data folder. The key file is not part of a backup: it is
// kept beside it by the operator, and a restore proves the two belong
// together before it writes anything.
#pragma once

#include "core/result.h"

#include <filesystem>

namespace mossgate::vault::backup {

/** Writes a consistent copy of `dataDir`'s database to `to` (0600), replacing any file there. */
Status backUp(const std::filesystem::path& dataDir, const std::filesystem::path& to);

/**
 * Restores the backup `from` into `dataDir`, which must hold the vault.key
 * that sealed it and no database yet. Every refusal leaves the folder as it was.
 */
Status restore(const std::filesystem::path& from, const std::filesystem::path& dataDir);

} // namespace mossgate::vault::backup
