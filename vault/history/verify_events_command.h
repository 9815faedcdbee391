// The maintenance command that checks the activity history's hash chain:
//   mossgate-vault verify-events (--data DIR | --database URI)
#pragma once

#include "core/result.h"

#include <filesystem>
#include <string>
#include <vector>

namespace mossgate::vault {

struct VerifyEventsCommand {
  std::filesystem::path dataDir; // the SQLite file DIR/vault.db
  std::string databaseUri;       // or a PostgreSQL database
  bool help = false;
};

/** Whether the command line starts with "verify-events". */
bool isVerifyEventsCommand(const std::vector<std::string>& args);

std::string verifyEventsUsage();

/** Parses a command line that isVerifyEventsCommand(): exactly one of --data and --database. */
Result<VerifyEventsCommand> parseVerifyEventsCommand(const std::vector<std::string>& args);

/** Runs it: 0 when the chain is intact, 1 when it is broken or cannot be read, 2 for a usage error.
 */
int runVerifyEventsCommand(const std::vector<std::string>& args);

} // namespace mossgate::vault
