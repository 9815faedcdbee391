// The database schema and its migrations, versioned by PRAGMA user_version.
#pragma once

#include "store/sqlite/database.h"

namespace mossgate::vault::sqlite {

/** Brings the database to the newest schema version, one step per transaction. */
Status migrate(Database& db);

/**
 * The check value of the sealing key that a vault database records, read
 * without changing the file; an error when the file is not a vault database
 * of a version this program knows, or records no key check value.
 */
Result<Bytes> recordedKeyCheck(Database& db);

} // namespace mossgate::vault::sqlite
