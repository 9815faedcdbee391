#include "options.h"

#include <gtest/gtest.h>

namespace mossgate::vault {
namespace {

std::string noEnvironment(const char*) {
  return {};
}

Result<Options> parse(std::vector<std::string> args,
                      const std::function<std::string(const char*)>& env = noEnvironment) {
  return parseOptions(args, env);
}

TEST(Options, ReadsEveryFlagInBothSpellings) {
  const auto options = parse({"--listen", "0.0.0.0:8080", "--data=/srv/vault", "--project", "p",
                              "--api-key", "AIza-key_1", "--allow-origin", "https://a.example",
                              "--allow-origin=https://b.example", "--token-cache-seconds", "0"});
  ASSERT_TRUE(options) << options.error().message;
  const Options& o = options.value();
  EXPECT_EQ(o.host, "0.0.0.0");
  EXPECT_EQ(o.port, 8080);
  EXPECT_EQ(o.dataDir, "/srv/vault");
  EXPECT_EQ(o.apiKey, "AIza-key_1");
  EXPECT_EQ(o.tokenCacheSeconds, 0);
  EXPECT_EQ(o.allowedOrigins,
            (std::vector<std::string>{"mossgate://localhost", "http://localhost:5173",
                                      "https://a.example", "https://b.example"}));
}

TEST(Options, PutsTheDataUnderTheXdgDataFolder) {
  auto env = [](const char* name) {
    return std::string(name) == "XDG_DATA_HOME" ? "/x/data"
           : std::string(name) == "HOME"        ? "/home/u"
                                                : "";
  };
  EXPECT_EQ(parse({"--project", "p", "--identity-emulator", "http://127.0.0.1:9099"}, env)
                .value()
                .dataDir,
            "/x/data/mossgate-vault");
  auto homeOnly = [](const char* name) { return std::string(name) == "HOME" ? "/home/u" : ""; };
  EXPECT_EQ(parse({"--project", "p", "--identity-emulator", "http://127.0.0.1:9099"}, homeOnly)
                .value()
                .dataDir,
            "/home/u/.local/share/mossgate-vault");
}

// Unsigned tokens are accepted in emulator mode, so only this machine may reach it.
TEST(Options, ListensOnlyOnLoopbackInEmulatorMode) {
  const std::vector<std::pair<std::string, std::string>> loopback = {
      {"127.0.0.1:4317", "127.0.0.1"},
      {"127.45.6.7:4317", "127.45.6.7"},
      {"::1:4317", "::1"},
      {"[::1]:4317", "::1"},
      {"localhost:4317", "localhost"},
      {"LocalHost:4317", "LocalHost"},
      {"[::ffff:127.0.0.1]:4317", "::ffff:127.0.0.1"}};
  for (const auto& [listen, host] : loopback) {
    const auto options = parse({"--listen", listen, "--data", "/d", "--project", "p",
                                "--identity-emulator", "http://127.0.0.1:1"});
    ASSERT_TRUE(options) << listen << ": " << options.error().message;
    EXPECT_EQ(options.value().host, host);
  }
  for (const std::string listen :
       {"0.0.0.0:4317", "[::]:4317", "192.168.1.10:4317", "128.0.0.1:4317",
        "vault.example.org:4317", "localhost.example.org:4317", "[::ffff:10.0.0.1]:4317",
        "127.1:4317"}) {
    const auto options = parse({"--listen", listen, "--data", "/d", "--project", "p",
                                "--identity-emulator", "http://127.0.0.1:1"});
    ASSERT_FALSE(options) << listen;
    EXPECT_NE(options.error().message.find("loopback address"), std::string::npos);
  }
  // With signed tokens only, any address will do.
  EXPECT_TRUE(
      parse({"--listen", "0.0.0.0:4317", "--data", "/d", "--project", "p", "--api-key", "k"}));
}

// Without --database the SQLite file in the data folder is the store.
TEST(Options, TakesOnlyAPostgresqlUriAsTheDatabase) {
  EXPECT_EQ(parse({"--project", "p", "--api-key", "k", "--data", "/d"}).value().databaseUri, "");
  for (const std::string uri : {"postgresql://vault@db.internal:5432/mossgate",
                                "postgres://db.internal/mossgate", "postgresql:///mossgate"}) {
    const auto options =
        parse({"--project", "p", "--api-key", "k", "--data", "/d", "--database", uri});
    ASSERT_TRUE(options) << uri << ": " << options.error().message;
    EXPECT_EQ(options.value().databaseUri, uri);
  }
  for (const std::string uri : {"", "host=db dbname=mossgate", "mysql://db/mossgate",
                                "/var/lib/mossgate/vault.db", "POSTGRESQL"}) {
    const auto options = parse({"--project", "p", "--api-key", "k", "--database", uri});
    ASSERT_FALSE(options) << uri;
    EXPECT_NE(options.error().message.find("--database"), std::string::npos);
  }
}

TEST(Options, AsksForHelp) {
  EXPECT_TRUE(parse({"--help"}).value().help);
}

} // namespace
} // namespace mossgate::vault
