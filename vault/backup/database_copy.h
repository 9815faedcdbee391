// Copies of a SQLite database taken with SQLite's online backup API: the
// copy is one consistent snapshot even while the service writes, since in
// WAL mode a reader sees one committed state and holds no writer up.
#pragma once

#include "store/sqlite/database.h"

#include <filesystem>

namespace mossgate::vault::backup {

/**
 * Copies `source` into a new owner-only file beside `target` (never `target`
 * itself) and returns its path. The copy is synced to disk and uses a
 * rollback journal, so it is one self-contained file.
 */
Result<std::filesystem::path> copyAside(sqlite::Database& source,
                                        const std::filesystem::path& target);

enum class Replace { Allowed, Never };

/**
 * Renames a file written by copyAside() to `target` and syncs the folder, so
 * that `target` is either the old file or the whole new one; the written
 * file is removed when that fails.
 */
Status moveIntoPlace(const std::filesystem::path& written, const std::filesystem::path& target,
                     Replace replace);

} // namespace mossgate::vault::backup
