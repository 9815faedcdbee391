/*
 * Checks how a verify-events command line is recognised and parsed: exactly one store must be
 * named, a folder or a PostgreSQL URI, and each refused line must say why.
 */
#include "history/verify_events_command.h"

#include <gtest/gtest.h>

namespace mossgate::vault {
namespace {

TEST(VerifyEventsCommand, TakesExactlyOneStore) {
  const auto sqlite = parseVerifyEventsCommand({"verify-events", "--data", "/srv/vault"});
  ASSERT_TRUE(sqlite) << sqlite.error().message;
  EXPECT_EQ(sqlite.value().dataDir, "/srv/vault");
  // The flag and its value are joined by "=" here and separate above; both spellings must parse.
  const auto postgres =
      parseVerifyEventsCommand({"verify-events", "--database=postgresql://db/mossgate"});
  ASSERT_TRUE(postgres) << postgres.error().message;
  EXPECT_EQ(postgres.value().databaseUri, "postgresql://db/mossgate");
  EXPECT_TRUE(parseVerifyEventsCommand({"verify-events", "--help"}).value().help);

  const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
      {{"verify-events"}, "needs either --data DIR or --database URI"},
      {{"verify-events", "--data", "/d", "--database", "postgresql://db/x"},
       "needs either --data DIR or --database URI"},
      {{"verify-events", "--database", "mysql://db/x"}, "--database needs a PostgreSQL URI"},
      {{"verify-events", "--data="}, "--data needs a value"},
      {{"verify-events", "--to", "/f"}, "--to"},
  };
  // The expected text is searched for inside the message, so wording around it may change; for the
  // stray --to it is enough that the flag is named.
  for (const auto& [args, message] : refused) {
    const auto parsed = parseVerifyEventsCommand(args);
    ASSERT_FALSE(parsed) << args.back();
    EXPECT_NE(parsed.error().message.find(message), std::string::npos) << parsed.error().message;
  }
  EXPECT_TRUE(isVerifyEventsCommand({"verify-events"}));
  // Only the first argument selects the command; here the same word is the value of --data.
  EXPECT_FALSE(isVerifyEventsCommand({"--data", "verify-events"}));
}

} // namespace
} // namespace mossgate::vault
