// The router as plain values: the health check, which needs no token and
// only the store, and the route templates that the request log names.
#include "http/api_router.h"
#include "http/route_template.h"
#include "refusing_provider.h"
#include "scripted_certificates.h"
#include "store/sqlite/sqlite_store.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace mossgate::vault {
namespace {

/** A store whose database cannot be reached: no transaction starts. */
class UnreachableStore final : public VaultStore {
public:
  Result<std::unique_ptr<VaultTransaction>> begin(Mode) override {
    return fail("unable to open database file");
  }
};

class ApiRouterTest : public testing::Test {
protected:
  ApiRouterTest() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    store = std::move(sqlite::SqliteStore::open(dir / "vault.db")).value();
  }
  ~ApiRouterTest() override { std::filesystem::remove_all(dir); }

  // Sends one request through a service and router built just for it. What lasts from one call to
  // the next is the fixture's own state, such as the gate, and the store passed in. The defaults
  // describe a request without a token that names an accepted host.
  ApiAnswer handle(VaultStore& on, const std::string& method, const std::string& target,
                   const std::string& authorization = "",
                   const std::string& host = "localhost:4317") {
    VaultApi api(on, box, clock, random, provider);
    // The accepted host names are tied to port 4317, which is why a request for localhost:4318 is
    // turned away below.
    ApiRouter router(api, gate, CorsPolicy::defaultOrigins(true),
                     HostNames(HostNames::loopback(4317)));
    // The values are matched by position. The fixed origin here is the one the tests expect back
    // in Access-Control-Allow-Origin.
    return router.handle(
        {method, target, host, "mossgate://localhost", authorization, "", std::nullopt});
  }

  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("mossgate-router-" + std::to_string(::getpid()));
  OsRandom random;
  SystemClock clock;
  SealedBox box{Bytes(SealedBox::keySize, 7), random};
  RefusingProvider provider;
  ScriptedCertificates certificates;
  PublishedKeys keys{certificates, clock};
  // Built from the provider, keys and clock above, so it must be declared after them; keys in turn
  // needs certificates and clock first.
  TokenGate gate{provider, keys, clock, {"p", true, 0}};
  std::unique_ptr<sqlite::SqliteStore> store;
};

// Gives the first header with exactly this spelling, upper and lower case included. An absent
// header gives an empty string, which is how a test checks that one was not sent.
std::string header(const ApiAnswer& answer, const std::string& name) {
  for (const auto& [key, value] : answer.headers) {
    if (key == name)
      return value;
  }
  return {};
}

TEST_F(ApiRouterTest, AnswersHealthWithoutATokenWhileTheStoreAnswers) {
  // At this level HEAD answers with the same body as GET.
  for (const char* method : {"GET", "HEAD"}) {
    const ApiAnswer answer = handle(*store, method, "/api/health");
    EXPECT_EQ(answer.status, 200) << method;
    EXPECT_EQ(answer.body, R"({"status":"ok"})");
    EXPECT_EQ(answer.route, "/api/health");
    EXPECT_EQ(header(answer, "Access-Control-Allow-Origin"), "mossgate://localhost");
    EXPECT_EQ(header(answer, "Cache-Control"), "no-store");
  }
  UnreachableStore unreachable;
  const ApiAnswer down = handle(unreachable, "GET", "/api/health");
  EXPECT_EQ(down.status, 503);
  EXPECT_EQ(nlohmann::json::parse(down.body)["code"], "store-unavailable");
  EXPECT_EQ(down.route, "/api/health");
  // The refusal carries the origin header too; without it a browser would keep the status and code
  // from the page's script.
  EXPECT_EQ(header(down, "Access-Control-Allow-Origin"), "mossgate://localhost");
}

TEST_F(ApiRouterTest, AnswersEveryFailedTokenCheck401HoweverManyCameBefore) {
  // Nothing is counted against the client: its next good token would be served.
  for (int i = 0; i < 100; ++i) {
    // All the calls go through the fixture's one gate, so a count of failures kept there would
    // show up within these 100 rounds.
    ASSERT_EQ(handle(*store, "GET", "/api/events", "Bearer not-a-token").status, 401);
    // The health check does not look at the token, so even a bad one gets 200.
    ASSERT_EQ(handle(*store, "GET", "/api/health", "Bearer not-a-token").status, 200);
  }
  const ApiAnswer last = handle(*store, "GET", "/api/events", "Bearer not-a-token");
  EXPECT_EQ(nlohmann::json::parse(last.body),
            (nlohmann::json{{"error", "Sign in again to continue."}, {"code", "unauthenticated"}}));
}

// A page whose own name was rebound to a loopback address sends its own name.
TEST_F(ApiRouterTest, AnswersOnlyItsOwnNames) {
  // Names match whatever their case, but the port has to be there and be right.
  for (const std::string host :
       {"localhost:4317", "LOCALHOST:4317", "127.0.0.1:4317", "[::1]:4317"})
    EXPECT_EQ(handle(*store, "GET", "/api/health", "", host).status, 200) << host;
  // The host is compared whole. The last entry begins with an accepted name and port, so a
  // comparison of the beginning alone would let it through. A loopback name without its port is
  // refused as well.
  for (const std::string host :
       {"", "attacker.example", "attacker.example:4317", "localhost", "localhost:4318", "127.0.0.1",
        "localhost:4317.attacker.example"}) {
    // OPTIONS is included because the host must be checked before a preflight is answered;
    // otherwise an unknown host would still be told what it may send.
    for (const char* method : {"GET", "OPTIONS"}) {
      const ApiAnswer answer = handle(*store, method, "/api/health", "", host);
      EXPECT_EQ(answer.status, 421) << method << ' ' << host;
      EXPECT_EQ(nlohmann::json::parse(answer.body)["code"], "unknown-host");
      EXPECT_EQ(header(answer, "Access-Control-Allow-Origin"), "") << "nothing is shared with it";
    }
  }
}

TEST_F(ApiRouterTest, MatchesRoutesSegmentBySegment) {
  // The third value is the id found: empty text when the template matches but has no id, and no
  // value when it does not match. An empty segment is not an id, a trailing slash counts as one
  // more segment, and an id of 16,000 characters is returned whole.
  const std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> cases = {
      {"/api/accounts", "/api/accounts", ""},
      {"/api/accounts/:id/code", "/api/accounts/7f3a/code", "7f3a"},
      {"/api/accounts/:id/code", "/api/accounts//code", std::nullopt},
      {"/api/accounts/:id/code", "/api/accounts/7f3a/code/", std::nullopt},
      {"/api/accounts/:id/code", "/api/accounts/7f3a", std::nullopt},
      {"/api/accounts/:id", "/api/accounts/7f3a/code", std::nullopt},
      {"/api/accounts", "/api/accountsx", std::nullopt},
      {"/api/accounts", "api/accounts", std::nullopt},
      {"/api/accounts", "", std::nullopt},
      {"/api/accounts/:id", "/api/accounts/" + std::string(16'000, 'a'), std::string(16'000, 'a')},
  };
  for (const auto& [routeTemplate, path, id] : cases)
    EXPECT_EQ(matchRoute(routeTemplate, path), id) << routeTemplate << " against " << path;
}

TEST_F(ApiRouterTest, NamesEachAnswerByItsRouteTemplate) {
  // The route is the template and not the path, so ids and query strings stay out of it. None of
  // these requests carries a token, so the name does not depend on being signed in. A dash stands
  // for no match, which includes a known path with a method it does not serve, such as PUT on
  // /api/accounts.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"GET", "/api/accounts?includeCodes=true", "/api/accounts"},
      {"GET", "/api/accounts/7f3a9c/code", "/api/accounts/:id/code"},
      {"DELETE", "/api/accounts/a%20b", "/api/accounts/:id"},
      {"POST", "/api/accounts/7f3a9c/credential-requests/decision",
       "/api/accounts/:id/credential-requests/decision"},
      {"OPTIONS", "/api/accounts/7f3a9c/grants", "/api/accounts/:id/grants"},
      // A fixed segment where an id could stand: the import, not an account called "import".
      {"POST", "/api/accounts/import", "/api/accounts/import"},
      {"OPTIONS", "/api/accounts/import", "/api/accounts/import"},
      {"POST", "/api/export", "/api/export"},
      {"GET", "/api/health?probe=1", "/api/health"},
      {"GET", "/api/accounts/7f3a9c/unknown", "-"},
      {"PUT", "/api/accounts", "-"},
      {"GET", "/elsewhere", "-"},
  };
  for (const auto& [method, target, route] : cases)
    EXPECT_EQ(handle(*store, method, target).route, route) << method << ' ' << target;
}

} // namespace
} // namespace mossgate::vault
