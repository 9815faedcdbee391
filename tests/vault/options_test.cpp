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

// The provider's addresses: https, or http on this machine (a stand-in in tests).
TEST(Options, TakesTheIdentityProvidersAddressesOverHttpsOrOnLoopback) {
  const auto release = parse({"--project", "p", "--api-key", "k", "--data", "/d"});
  ASSERT_TRUE(release);
  EXPECT_EQ(release.value().identityCertificates, "");
  EXPECT_EQ(release.value().identityEndpoint, "");
  for (const std::string flag : {"--identity-certificates", "--identity-endpoint"}) {
    for (const std::string url :
         {"https://certs.example.org/x509/securetoken", "https://proxy.example.org:8443",
          "https://proxy.example.org/identity/", "http://127.0.0.1:9443/certs",
          "http://localhost:9443", "http://[::1]:9443/certs", "https://[2001:db8::1]/certs"}) {
      const auto options = parse({"--project", "p", "--api-key", "k", "--data", "/d", flag, url});
      ASSERT_TRUE(options) << flag << ' ' << url << ": " << options.error().message;
      EXPECT_EQ(flag == "--identity-endpoint" ? options.value().identityEndpoint
                                              : options.value().identityCertificates,
                url);
    }
    for (const std::string url :
         {"", "certs.example.org", "ftp://certs.example.org/x", "http://certs.example.org/x",
          "http://192.168.1.10:9443", "http://127.0.0.1.example.org/x", "https://",
          "https://user@certs.example.org/x", "https://certs.example.org/x?key=1",
          "https://certs.example.org/x#k", "https://certs.example.org:0/x",
          "https://certs.example.org:65536", "https://certs.example.org:https/x", "https://[::1/x",
          "https://cert s.example.org"}) {
      const auto options = parse({"--project", "p", "--api-key", "k", "--data", "/d", flag, url});
      ASSERT_FALSE(options) << flag << ' ' << url;
      EXPECT_NE(options.error().message.find(flag + " needs an https URL"), std::string::npos)
          << options.error().message;
    }
  }
}

// The emulator answers lookups itself and signs nothing, so neither address has a use there.
TEST(Options, RefusesTheProvidersAddressesBesideTheEmulator) {
  for (const std::string flag : {"--identity-certificates", "--identity-endpoint"}) {
    const auto options = parse({"--project", "p", "--data", "/d", "--identity-emulator",
                                "http://127.0.0.1:9099", flag, "http://127.0.0.1:9443"});
    ASSERT_FALSE(options) << flag;
    EXPECT_NE(options.error().message.find("cannot go with it"), std::string::npos);
  }
}

TEST(Options, AsksForHelp) {
  EXPECT_TRUE(parse({"--help"}).value().help);
}

} // namespace
} // namespace mossgate::vault
