// The database schema and its migrations, versioned by PRAGMA user_version.
#pragma once

#include "store/sqlite/database.h"

namespace mossgate::vault::sqlite {

/** Brings the database to the newest schema version, one step per transaction. */
Status migrate(Database& db);

} // namespace mossgate::vault::sqlite
