// The PostgreSQL schema and its versioned migrations.
#pragma once

#include "core/result.h"
#include "store/postgresql/connection.h"

namespace mossgate::vault::postgresql {

/**
 * Brings the schema to the newest version in one transaction. Instances that
 * start at the same time queue on an advisory lock, so each step runs once.
 */
Status migrate(Connection& connection);

} // namespace mossgate::vault::postgresql
