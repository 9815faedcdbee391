// The maintenance commands beside the service:
//   mossgate-vault backup --data DIR --to FILE
//   mossgate-vault restore --from FILE --data DIR
#pragma once

#include "core/result.h"

#include <filesystem>
#include <string>
#include <vector>

namespace mossgate::vault::backup {

struct BackupCommand {
  enum class Kind { Backup, Restore };
  Kind kind = Kind::Backup;
  std::filesystem::path dataDir;
  std::filesystem::path file; // --to of a backup, --from of a restore
  bool help = false;
};

/** Whether the command line starts with "backup" or "restore" rather than the service's flags. */
bool isBackupCommand(const std::vector<std::string>& args);

/** The usage text of both commands. */
std::string backupUsage();

/** Parses a command line that isBackupCommand(); --data is required, there is no default folder. */
Result<BackupCommand> parseBackupCommand(const std::vector<std::string>& args);

/** Runs it: exit status 0, 1 when the command fails, 2 for a usage error. */
int runBackupCommand(const std::vector<std::string>& args);

} // namespace mossgate::vault::backup
