/*
 * Feeds command lines to parseOptions and checks either the resulting Options or the text of the
 * refusal. Arguments and environment are both passed in, so nothing depends on the machine that
 * runs the tests. Two modes shape the expectations: with --api-key the service may listen and be
 * named anywhere, while --identity-emulator confines it to loopback and rules out the provider
 * address flags. Refusal tests vary one setting on an otherwise complete line and look for a
 * telling part of the message, so that a failure for another reason doesn't pass.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace mossgate::vault {
namespace {

// Answers every variable with an empty string, which keeps the real HOME and XDG_DATA_HOME out of
// the tests.
std::string noEnvironment(const char*) {
  return {};
}

Result<Options> parse(std::vector<std::string> args,
                      const std::function<std::string(const char*)>& env = noEnvironment) {
  return parseOptions(args, env);
}

// A value may follow its flag as the next argument or after '='. The flags --allow-origin,
// --public-host and --trusted-proxy appear once in each form, which also shows that repeats add up
// in the order given and do not overwrite.
TEST(Options, ReadsEveryFlagInBothSpellings) {
  const auto options = parse({"--listen",
                              "0.0.0.0:8080",
                              "--data=/srv/vault",
                              "--project",
                              "p",
                              "--api-key",
                              "AIza-key_1",
                              "--allow-origin",
                              "https://a.example",
                              "--allow-origin=https://b.example",
                              "--token-cache-seconds",
                              "0",
                              "--public-host",
                              "vault.example.org",
                              "--public-host=[2001:db8::1]:8443",
                              "--trusted-proxy",
                              "192.0.2.10",
                              "--trusted-proxy=2001:db8::/32",
                              "--metrics-listen",
                              "127.0.0.1:9464",
                              "--max-accounts=25"});
  ASSERT_TRUE(options) << options.error().message;
  const Options& o = options.value();
  EXPECT_EQ(o.host, "0.0.0.0");
  EXPECT_EQ(o.port, 8080);
  EXPECT_EQ(o.dataDir, "/srv/vault");
  EXPECT_EQ(o.apiKey, "AIza-key_1");
  // Zero is a value in its own right here and must not be mistaken for an absent flag.
  EXPECT_EQ(o.tokenCacheSeconds, 0);
  // The UI development server's origin belongs to emulator mode only.
  EXPECT_EQ(o.allowedOrigins, (std::vector<std::string>{"mossgate://localhost", "https://a.example",
                                                        "https://b.example"}));
  // Public hosts keep their port and brackets as written, unlike the --listen address, which is
  // split into host and port.
  EXPECT_EQ(o.publicHosts, (std::vector<std::string>{"vault.example.org", "[2001:db8::1]:8443"}));
  // The size has to be asserted before the elements are indexed, since a missing one would be
  // undefined behaviour.
  ASSERT_EQ(o.trustedProxies.size(), 2U);
  // A bare address is a range of one. In 2001:db8::/32 only the first two groups are fixed, so
  // 2001:db8:ffff::1 falls inside.
  EXPECT_TRUE(o.trustedProxies[0].contains(*parseIpAddress("192.0.2.10")));
  EXPECT_TRUE(o.trustedProxies[1].contains(*parseIpAddress("2001:db8:ffff::1")));
  EXPECT_EQ(o.metricsHost, "127.0.0.1");
  EXPECT_EQ(o.metricsPort, 9464);
  EXPECT_EQ(o.maxAccounts, 25);

  // Emulator mode needs no --api-key. The built-in origins come first, then the development
  // server's, then those from the flags.
  const auto emulator = parse({"--project", "p", "--data", "/d", "--identity-emulator",
                               "http://127.0.0.1:9099", "--allow-origin", "https://a.example"});
  EXPECT_EQ(emulator.value().allowedOrigins,
            (std::vector<std::string>{"mossgate://localhost", "http://localhost:5173",
                                      "https://a.example"}));
  EXPECT_EQ(emulator.value().metricsPort, 0) << "no metrics unless asked for";
  EXPECT_EQ(emulator.value().maxAccounts, 1000);
}

TEST(Options, RefusesMalformedEdgeSettings) {
  // Prefix lengths one past the end, 33 for IPv4 and 129 for IPv6, are refused, as are an empty
  // length and one with trailing text. A proxy must be an address, not a name. Port 0 can't be
  // asked for in --metrics-listen, as metricsPort uses 0 for no metrics.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--public-host", ""},
      {"--public-host", "vault.example.org/api"},
      {"--public-host", "user@vault.example.org"},
      {"--trusted-proxy", "10.0.0.0/33"},
      {"--trusted-proxy", "2001:db8::/129"},
      {"--trusted-proxy", "proxy.example.org"},
      {"--trusted-proxy", "10.0.0.0/"},
      {"--trusted-proxy", "10.0.0.0/8x"},
      {"--metrics-listen", "9464"},
      {"--metrics-listen", "127.0.0.1:0"},
      {"--max-accounts", "0"},
      {"--max-accounts", "1000001"},
      {"--max-accounts", "many"},
  };
  for (const auto& [flag, value] : cases) {
    const auto options = parse({"--project", "p", "--api-key", "k", "--data", "/d", flag, value});
    ASSERT_FALSE(options) << flag << ' ' << value;
    // With several flags on the line, the message has to name the one at fault.
    EXPECT_NE(options.error().message.find(flag), std::string::npos) << options.error().message;
  }
}

TEST(Options, ReadsAddressRanges) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"10.1.0.0/16", "10.1.255.7", true},
      {"10.1.0.0/16", "10.2.0.1", false},
      {"10.1.2.3/16", "10.1.9.9", true}, // host bits are ignored
      {"192.0.2.10", "192.0.2.10", true},
      {"192.0.2.10", "192.0.2.11", false},
      {"0.0.0.0/0", "198.51.100.4", true},
      {"0.0.0.0/0", "2001:db8::1", false},
      {"127.0.0.1", "::ffff:127.0.0.1", true}, // an IPv4 client on an IPv6 socket
      {"2001:db8::/32", "2001:db8:1::1", true},
      {"2001:db8::/32", "2001:db9::1", false},
      {"::1", "::1", true},
      {"::/0", "192.0.2.1", true}, // every address, the mapped IPv4 ones too
  };
  for (const auto& [range, address, contained] : cases) {
    const auto parsed = AddressRange::parse(range);
    ASSERT_TRUE(parsed) << range;
    EXPECT_EQ(parsed->contains(*parseIpAddress(address)), contained) << range << ' ' << address;
  }
}

TEST(Options, PutsTheDataUnderTheXdgDataFolder) {
  // Both variables are set, so the expected path shows that XDG_DATA_HOME wins over HOME. Leaving
  // out --data is what brings the environment into play.
  auto env = [](const char* name) {
    return std::string(name) == "XDG_DATA_HOME" ? "/x/data"
           : std::string(name) == "HOME"        ? "/home/u"
                                                : "";
  };
  EXPECT_EQ(parse({"--project", "p", "--identity-emulator", "http://127.0.0.1:9099"}, env)
                .value()
                .dataDir,
            "/x/data/mossgate-vault");
  // With HOME alone, the folder falls back to .local/share below it, the default that the XDG base
  // directory rules give.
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
    // Checking the text tells this refusal apart from a --listen value that merely failed to
    // parse.
    EXPECT_NE(options.error().message.find("loopback address"), std::string::npos);
  }
  // Nor may a name that resolves elsewhere reach it.
  for (const std::string name : {"localhost", "LOCALHOST:443", "127.0.0.1:8443", "[::1]:1"}) {
    EXPECT_TRUE(parse({"--data", "/d", "--project", "p", "--identity-emulator",
                       "http://127.0.0.1:1", "--public-host", name}))
        << name;
  }
  // The second name would slip through a check that only compared the beginning with "localhost".
  for (const std::string name : {"vault.example.org", "localhost.example.org", "[2001:db8::1]"}) {
    const auto options = parse({"--data", "/d", "--project", "p", "--identity-emulator",
                                "http://127.0.0.1:1", "--public-host", name});
    ASSERT_FALSE(options) << name;
    EXPECT_NE(options.error().message.find("--public-host must name"), std::string::npos);
  }
  // With signed tokens only, any address and name will do.
  EXPECT_TRUE(
      parse({"--listen", "0.0.0.0:4317", "--data", "/d", "--project", "p", "--api-key", "k"}));
}

// Without --database the SQLite file in the data folder is the store.
TEST(Options, TakesOnlyAPostgresqlUriAsTheDatabase) {
  EXPECT_EQ(parse({"--project", "p", "--api-key", "k", "--data", "/d"}).value().databaseUri, "");
  // Both scheme spellings that libpq knows are taken. The third URI names no host, which is valid
  // and leaves the choice to the client library.
  for (const std::string uri : {"postgresql://vault@db.internal:5432/mossgate",
                                "postgres://db.internal/mossgate", "postgresql:///mossgate"}) {
    const auto options =
        parse({"--project", "p", "--api-key", "k", "--data", "/d", "--database", uri});
    ASSERT_TRUE(options) << uri << ": " << options.error().message;
    // The URI is kept exactly as given, without being normalised or split.
    EXPECT_EQ(options.value().databaseUri, uri);
  }
  // libpq itself would accept the keyword form "host=db dbname=mossgate", but this option takes
  // URIs only. A bare scheme word, another database's URI and a file path are refused as well.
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
  // Both flags follow the same rules, so every URL is tried with each of them.
  for (const std::string flag : {"--identity-certificates", "--identity-endpoint"}) {
    for (const std::string url :
         {"https://certs.example.org/x509/securetoken", "https://proxy.example.org:8443",
          "https://proxy.example.org/identity/", "http://127.0.0.1:9443/certs",
          "http://localhost:9443", "http://[::1]:9443/certs", "https://[2001:db8::1]/certs"}) {
      const auto options = parse({"--project", "p", "--api-key", "k", "--data", "/d", flag, url});
      ASSERT_TRUE(options) << flag << ' ' << url << ": " << options.error().message;
      // Each flag fills its own field, and the URL is stored unchanged, trailing slash included.
      EXPECT_EQ(flag == "--identity-endpoint" ? options.value().identityEndpoint
                                              : options.value().identityCertificates,
                url);
    }
    // 127.0.0.1.example.org starts like a loopback address but is a name that can resolve
    // anywhere, so http is refused for it. Ports 0 and 65536 lie just outside the range 1 to
    // 65535, and "https" as a port is no number. User info, query and fragment are refused even
    // over https.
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
    // The URL is plain http on loopback, a form that the flags accept without the emulator, so the
    // refusal must come from the combination.
    const auto options = parse({"--project", "p", "--data", "/d", "--identity-emulator",
                                "http://127.0.0.1:9099", flag, "http://127.0.0.1:9443"});
    ASSERT_FALSE(options) << flag;
    EXPECT_NE(options.error().message.find("cannot go with it"), std::string::npos);
  }
}

TEST(Options, AsksForHelp) {
  // No --project or other required flag is given, so help must be answered before those are
  // checked.
  EXPECT_TRUE(parse({"--help"}).value().help);
}

// Whatever else the line holds, --version is answered without the service's required flags.
TEST(Options, AsksForTheVersion) {
  // "nowhere" has no port and --stray is no known flag; each would be an error by itself. They
  // stand on either side of --version to show that its position doesn't matter.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--version"}, {"--listen", "nowhere", "--version"}, {"--version", "--stray"}}) {
    const auto options = parse(args);
    ASSERT_TRUE(options) << args.front();
    EXPECT_TRUE(options.value().version);
    EXPECT_FALSE(options.value().help);
  }
}

} // namespace
} // namespace mossgate::vault
