/*
 * Turns a backup or restore command line into one call to backUp() or restore() and an exit
 * status. Parsing comes first, then help, so a usage error or a help request ends the run before
 * either function is called. The parser reads the first argument unchecked, so isBackupCommand()
 * must have accepted the line beforehand.
 */
#include "backup/backup_command.h"

#include "backup/backup_and_restore.h"
#include "core/flag_reader.h"

#include <array>
#include <cstdlib>
#include <iostream>

namespace mossgate::vault::backup {
namespace {

// Both lists share --data. The parser stores the value of the other flag as the file, so a third
// flag here would need its own case there.
constexpr std::array backupFlags = {"--data", "--to"};
constexpr std::array restoreFlags = {"--from", "--data"};

} // namespace

bool isBackupCommand(const std::vector<std::string>& args) {
  return !args.empty() && (args.front() == "backup" || args.front() == "restore");
}

std::string backupUsage() {
  return R"(
Usage: mossgate-vault backup --data DIR --to FILE
       mossgate-vault restore --from FILE --data DIR

backup   copies the database of the data folder DIR to FILE (mode 0600), consistent
         while the service runs; FILE is written aside and renamed into place.
         The key file DIR/vault.key is not in the backup: keep a copy of it with
         the backup, since the backup cannot be read without it.
restore  restores FILE into the data folder DIR, which must already hold the
         vault.key that sealed the backup and no database; then start the
         service with --data DIR.
)";
}

Result<BackupCommand> parseBackupCommand(const std::vector<std::string>& args) {
  BackupCommand command;
  // Anything but "backup" counts as a restore, which is right only for a line isBackupCommand()
  // accepted; an empty one has no front() to read.
  command.kind =
      args.front() == "backup" ? BackupCommand::Kind::Backup : BackupCommand::Kind::Restore;
  const bool backup = command.kind == BackupCommand::Kind::Backup;
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  const auto read = readFlags(rest,
                              backup ? std::span<const char* const>(backupFlags)
                                     : std::span<const char* const>(restoreFlags),
                              [&command](const std::string& flag, const std::string& value) {
                                // Refusing empty values here lets the checks below take an empty
                                // path to mean that the flag was not given.
                                if (value.empty())
                                  return Status(fail(flag + " needs a value"));
                                (flag == "--data" ? command.dataDir : command.file) = value;
                                return Status();
                              });
  if (!read)
    return fail(read.error());
  // Help is answered before the required flags are checked, so "backup --help" works without
  // --data.
  if (read.value() == FlagsRead::Help) {
    command.help = true;
    return command;
  }
  if (command.dataDir.empty())
    return fail(args.front() + " needs --data DIR");
  if (command.file.empty())
    return fail(args.front() + (backup ? " needs --to FILE" : " needs --from FILE"));
  return command;
}

int runBackupCommand(const std::vector<std::string>& args) {
  auto command = parseBackupCommand(args);
  if (!command) {
    return refuseUsage(command.error().message);
  }
  const BackupCommand& c = command.value();
  if (c.help) {
    std::cout << backupUsage();
    return EXIT_SUCCESS;
  }
  const bool backup = c.kind == BackupCommand::Kind::Backup;
  // The two calls take their paths in opposite order, source first: folder then file for a backup,
  // file then folder for a restore. Both are plain paths, so the compiler would not notice a swap.
  const Status done = backup ? backUp(c.dataDir, c.file) : restore(c.file, c.dataDir);
  if (!done) {
    std::cerr << "mossgate-vault: " << done.error().message << '\n';
    return EXIT_FAILURE;
  }
  // The file names in these messages are written out again here and must match the ones
  // backup_and_restore.cpp uses.
  if (backup) {
    std::cout << "Backed up " << (c.dataDir / "vault.db").string() << " to " << c.file.string()
              << ". Keep a copy of " << (c.dataDir / "vault.key").string()
              << " with it: the backup cannot be read without that key.\n";
  } else {
    std::cout << "Restored " << c.file.string() << " into " << (c.dataDir / "vault.db").string()
              << ". Start mossgate-vault with --data " << c.dataDir.string() << ".\n";
  }
  return EXIT_SUCCESS;
}

} // namespace mossgate::vault::backup
