/*
 * Checks how the program's arguments are recognised as a backup or restore command and then read
 * into a kind, a data directory and a file. The first argument alone decides whether it is a
 * command; the parser then takes the flags in either spelling or refuses them with an exact
 * message. The paths are plain text here, and no test creates them.
 */
#include "backup/backup_command.h"

#include <gtest/gtest.h>

namespace mossgate::vault::backup {
namespace {

TEST(BackupCommand, TellsTheCommandsFromTheServicesFlags) {
  EXPECT_TRUE(isBackupCommand({"backup", "--data", "d"}));
  EXPECT_TRUE(isBackupCommand({"restore"}));
  EXPECT_FALSE(isBackupCommand({}));
  // Here "backup" is the value of a flag, so it must not be taken for the command.
  EXPECT_FALSE(isBackupCommand({"--data", "backup"}));
}

TEST(BackupCommand, ReadsBothCommandsInBothSpellings) {
  const auto backup = parseBackupCommand({"backup", "--data", "/srv/vault", "--to=/b/v.db"});
  ASSERT_TRUE(backup) << backup.error().message;
  EXPECT_EQ(backup.value().kind, BackupCommand::Kind::Backup);
  EXPECT_EQ(backup.value().dataDir, "/srv/vault");
  EXPECT_EQ(backup.value().file, "/b/v.db");

  const auto restore = parseBackupCommand({"restore", "--from", "/b/v.db", "--data=/srv/new"});
  ASSERT_TRUE(restore) << restore.error().message;
  EXPECT_EQ(restore.value().kind, BackupCommand::Kind::Restore);
  EXPECT_EQ(restore.value().dataDir, "/srv/new");
  // Both --to and --from fill the same field; the kind tells whether it is written or read.
  EXPECT_EQ(restore.value().file, "/b/v.db");

  // Asking for help lifts the need for --data and --from, so this parses although both are
  // missing.
  EXPECT_TRUE(parseBackupCommand({"restore", "--help"}).value().help);
}

TEST(BackupCommand, RefusesIncompleteOrForeignFlags) {
  // Each command accepts only its own file flag, so --to is unknown to restore. An empty value, as
  // in --data=, counts as missing, just like a flag at the very end.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"backup", "--data", "d"}, "backup needs --to FILE"},
      {{"backup", "--to", "f"}, "backup needs --data DIR"},
      {{"restore", "--data", "d"}, "restore needs --from FILE"},
      {{"restore", "--data", "d", "--to", "f"}, "unknown option --to"},
      {{"backup", "--data", "d", "--from", "f"}, "unknown option --from"},
      {{"backup", "--data", "d", "--to"}, "--to needs a value"},
      {{"backup", "--data=", "--to", "f"}, "--data needs a value"},
      {{"backup", "d", "f"}, "unexpected argument d"},
      {{"backup", "--data", "d", "--to", "f", "--project", "p"}, "unknown option --project"},
  };
  for (const auto& [args, message] : cases) {
    const auto parsed = parseBackupCommand(args);
    ASSERT_FALSE(parsed) << args.size();
    EXPECT_EQ(parsed.error().message, message);
  }
}

} // namespace
} // namespace mossgate::vault::backup
