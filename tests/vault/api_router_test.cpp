// The router as plain values: the health check, which needs no token and
// only the store, and the route templates that the request log names.
#include "http/api_router.h"
#include "scripted_certificates.h"
#include "store/sqlite/sqlite_store.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace mossgate::vault {
namespace {

/** A provider that refuses every token, so any check through it fails. */
class RefusingProvider final : public IdentityProvider {
public:
  Result<IdentityUser, IdentityProblem> lookup(const std::string&) override {
    return fail(IdentityProblem{IdentityProblem::Kind::TokenRefused, "refused"});
  }
  Result<void, IdentityProblem> deleteUser(const std::string&) override { return {}; }
};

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

  ApiAnswer handle(VaultStore& on, const std::string& method, const std::string& target,
                   const std::string& authorization = "") {
    VaultApi api(on, box, clock, random, provider);
    ApiRouter router(api, gate, CorsPolicy::defaultOrigins());
    return router.handle({method, target, "mossgate://localhost", authorization, "", "127.0.0.1"});
  }

  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("mossgate-router-" + std::to_string(::getpid()));
  OsRandom random;
  SystemClock clock;
  SealedBox box{Bytes(SealedBox::keySize, 7), random};
  RefusingProvider provider;
  ScriptedCertificates certificates;
  PublishedKeys keys{certificates, clock};
  TokenGate gate{provider, keys, clock, {"p", true, 0}};
  std::unique_ptr<sqlite::SqliteStore> store;
};

std::string header(const ApiAnswer& answer, const std::string& name) {
  for (const auto& [key, value] : answer.headers) {
    if (key == name)
      return value;
  }
  return {};
}

TEST_F(ApiRouterTest, AnswersHealthWithoutATokenWhileTheStoreAnswers) {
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
  EXPECT_EQ(header(down, "Access-Control-Allow-Origin"), "mossgate://localhost");
}

TEST_F(ApiRouterTest, AnswersEveryFailedTokenCheck401HoweverManyCameBefore) {
  // Nothing is counted against the client: its next good token would be served.
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(handle(*store, "GET", "/api/events", "Bearer not-a-token").status, 401);
    ASSERT_EQ(handle(*store, "GET", "/api/health", "Bearer not-a-token").status, 200);
  }
  const ApiAnswer last = handle(*store, "GET", "/api/events", "Bearer not-a-token");
  EXPECT_EQ(nlohmann::json::parse(last.body),
            (nlohmann::json{{"error", "Sign in again to continue."}, {"code", "unauthenticated"}}));
}

TEST_F(ApiRouterTest, NamesEachAnswerByItsRouteTemplate) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"GET", "/api/accounts?includeCodes=true", "/api/accounts"},
      {"GET", "/api/accounts/7f3a9c/code", "/api/accounts/:id/code"},
      {"DELETE", "/api/accounts/a%20b", "/api/accounts/:id"},
      {"POST", "/api/accounts/7f3a9c/credential-requests/decision",
       "/api/accounts/:id/credential-requests/decision"},
      {"OPTIONS", "/api/accounts/7f3a9c/grants", "/api/accounts/:id/grants"},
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
