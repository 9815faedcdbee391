// How the provider's answers are read: a scripted identity provider on a
// loopback port answers accounts:lookup and accounts:delete as Firebase
// Authentication does, including its failures, and each answer must come out
// as a user, a refusal (401) or "unavailable" (503, never cached).
#include "identity/firebase_identity.h"

#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace mossgate::vault {
namespace {

using Kind = IdentityProblem::Kind;

// A text that cannot turn up by chance, since the error details are searched for it below.
constexpr const char* token = "header.payload.signature-never-logged";

/** A stand-in for the provider that gives the scripted answer to every request. */
class ScriptedProvider {
public:
  ScriptedProvider() {
    // One handler serves both calls. It keeps the path and body of the latest request, so a test
    // can check what was really sent.
    server_.Post(R"(/identitytoolkit\.googleapis\.com/v1/accounts:(lookup|delete))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                   // The handler runs on the server's threads while the test scripts and reads on
                   // its own, so the script and the last request are touched only under this lock.
                   const std::lock_guard lock(lock_);
                   lastPath_ = req.path;
                   lastBody_ = req.body;
                   res.status = status_;
                   res.set_content(body_, "application/json");
                 });
    // Binding before the thread starts fixes the port, so origin() is right as soon as the
    // constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() does nothing to a server that has not started listening yet.
    while (!server_.is_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ScriptedProvider() {
    // Makes listen_after_bind() return. The join then ends, and no handler is left running when
    // the members it uses are destroyed.
    server_.stop();
    thread_.join();
  }
  ScriptedProvider(const ScriptedProvider&) = delete;
  ScriptedProvider& operator=(const ScriptedProvider&) = delete;

  // The answer stays in place for later requests until the next call. Status and body change under
  // one lock, so a request never gets the status of one script with the body of another.
  void script(int status, std::string body) {
    const std::lock_guard lock(lock_);
    status_ = status;
    body_ = std::move(body);
  }
  // Needs no lock, because the port is set in the constructor and doesn't change afterwards.
  [[nodiscard]] std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string lastPath() {
    const std::lock_guard lock(lock_);
    return lastPath_;
  }
  std::string lastBody() {
    const std::lock_guard lock(lock_);
    return lastBody_;
  }

private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex lock_;
  int status_ = 200;
  std::string body_;
  std::string lastPath_;
  std::string lastBody_;
};

// The provider's usual error body, with the error's name in `message`. The extra braces around the
// entry of "errors" make it an array holding one object.
std::string providerError(int code, const std::string& message) {
  return nlohmann::json{
      {"error",
       {{"code", code},
        {"message", message},
        {"errors", {{{"message", message}, {"domain", "global"}, {"reason", "invalid"}}}}}}}
      .dump();
}

// Wraps a list of users as accounts:lookup returns them. Callers pass one more pair of braces than
// an object needs, which makes the argument an array of one user.
std::string users(const nlohmann::json& list) {
  return nlohmann::json{{"users", list}}.dump();
}

// One row of either table below. For a deletion, an empty `expected` means that it succeeded.
struct Case {
  const char* name;
  int status;
  std::string body;
  std::optional<Kind> expected; // nullopt: a user
};

// Fills the endpoint parameter where the first argument already names an origin, which then takes
// precedence. Where that argument is empty, this is the endpoint that gets used.
HttpUrl unused() {
  return parseHttpUrl(googleIdentityEndpoint).value();
}

class FirebaseIdentityTest : public testing::Test {
protected:
  // Declared before `identity`, whose initializer asks it for its origin. Members are built in
  // this order and destroyed in reverse, so the provider also outlives its client.
  ScriptedProvider provider;
  FirebaseIdentity identity{firebaseEndpoint(provider.origin(), unused(), "")};
};

TEST_F(FirebaseIdentityTest, OnlyRefusalsAboutTheTokenOrItsUserAreRefusals) {
  // Google's own answer to a wrong API key: prose for a message, the reason in its details.
  const std::string badKey =
      nlohmann::json{{"error",
                      {{"code", 400},
                       {"message", "API key not valid. Please pass a valid API key."},
                       {"status", "INVALID_ARGUMENT"},
                       {"details",
                        {{{"@type", "type.googleapis.com/google.rpc.ErrorInfo"},
                          {"reason", "API_KEY_INVALID"},
                          {"domain", "googleapis.com"}}}}}}}
          .dump();
  // Status and body count together: INVALID_ID_TOKEN refuses the token on a 400 but not on a 500.
  // A 200 is a user only with a localId and, if validSince is present, one written as non-negative
  // decimal text. Whatever says nothing about the token or its user, such as quota, key, project
  // or an unreadable body, is Unavailable, so that a provider's trouble isn't taken for a bad
  // sign-in.
  const std::vector<Case> cases = {
      {"a user", 200, users({{{"localId", "uid-1"}, {"email", " A@Example.com"}}}), std::nullopt},
      {"a disabled user", 200, users({{{"localId", "uid-1"}, {"disabled", true}}}),
       Kind::TokenRefused},
      {"INVALID_ID_TOKEN", 400, providerError(400, "INVALID_ID_TOKEN"), Kind::TokenRefused},
      {"TOKEN_EXPIRED", 400, providerError(400, "TOKEN_EXPIRED"), Kind::TokenRefused},
      {"USER_NOT_FOUND", 400, providerError(400, "USER_NOT_FOUND"), Kind::TokenRefused},
      {"USER_DISABLED with a detail", 400,
       providerError(400,
                     "USER_DISABLED : The user account has been disabled by an administrator."),
       Kind::TokenRefused},
      {"200 without users", 200, "{}", Kind::Unavailable},
      {"200 with an empty list", 200, users(nlohmann::json::array()), Kind::Unavailable},
      {"200 with a user without localId", 200, users({{{"email", "a@example.com"}}}),
       Kind::Unavailable},
      {"a validSince that is not decimal text", 200,
       users({{{"localId", "uid-1"}, {"validSince", "soon"}}}), Kind::Unavailable},
      {"a validSince as a number", 200, users({{{"localId", "uid-1"}, {"validSince", 1}}}),
       Kind::Unavailable},
      {"a negative validSince", 200, users({{{"localId", "uid-1"}, {"validSince", "-1"}}}),
       Kind::Unavailable},
      {"200 that is not JSON", 200, "<html>upstream</html>", Kind::Unavailable},
      {"429 QUOTA_EXCEEDED", 429, providerError(429, "QUOTA_EXCEEDED"), Kind::Unavailable},
      {"429 without a body", 429, "", Kind::Unavailable},
      {"TOO_MANY_ATTEMPTS_TRY_LATER", 400, providerError(400, "TOO_MANY_ATTEMPTS_TRY_LATER"),
       Kind::Unavailable},
      {"CONFIGURATION_NOT_FOUND", 400, providerError(400, "CONFIGURATION_NOT_FOUND"),
       Kind::Unavailable},
      {"INVALID_API_KEY", 400, providerError(400, "INVALID_API_KEY"), Kind::Unavailable},
      {"a wrong key as Google words it", 400, badKey, Kind::Unavailable},
      {"PROJECT_DISABLED", 400, providerError(400, "PROJECT_DISABLED"), Kind::Unavailable},
      {"403 PERMISSION_DENIED", 403, providerError(403, "PERMISSION_DENIED"), Kind::Unavailable},
      {"400 that is not JSON", 400, "Bad Request", Kind::Unavailable},
      {"500", 500, providerError(500, "INTERNAL_ERROR"), Kind::Unavailable},
      {"a refusal name on a 500", 500, providerError(500, "INVALID_ID_TOKEN"), Kind::Unavailable},
      {"503 from a proxy", 503, "Service Unavailable", Kind::Unavailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    provider.script(c.status, c.body);
    const auto user = identity.lookup(token);
    // The table has a single row that yields a user, so its values can be written out here.
    if (!c.expected) {
      ASSERT_TRUE(user) << user.error().detail;
      EXPECT_EQ(user.value().uid, "uid-1");
      // Folded, and otherwise as the provider keeps it: it knows " a@…" and "a@…" as two people.
      EXPECT_EQ(user.value().email, " a@example.com");
      continue;
    }
    ASSERT_FALSE(user);
    EXPECT_EQ(user.error().kind, *c.expected) << user.error().detail;
    // The detail goes to the log.
    EXPECT_EQ(user.error().detail.find(token), std::string::npos);
  }
  // Checks the request of the last row. The service's host name is part of the path here, because
  // the emulator serves it under its own origin.
  EXPECT_EQ(provider.lastPath(), "/identitytoolkit.googleapis.com/v1/accounts:lookup");
  // Compares the whole body, so a field sent beside the token would fail as well.
  EXPECT_EQ(nlohmann::json::parse(provider.lastBody()), (nlohmann::json{{"idToken", token}}));
}

TEST_F(FirebaseIdentityTest, ReadsWhenTheUsersSignInsWereLastRevoked) {
  // The provider writes seconds as text and the result is in milliseconds: "1700000000" becomes
  // 1,700,000,000 × 1,000.
  provider.script(200, users({{{"localId", "uid-1"}, {"validSince", "1700000000"}}}));
  EXPECT_EQ(identity.lookup(token).value().validSinceMs, 1'700'000'000'000);
  // Without a validSince the value is 0, a time before any real sign-in, and the lookup still
  // succeeds.
  provider.script(200, users({{{"localId", "uid-1"}}}));
  EXPECT_EQ(identity.lookup(token).value().validSinceMs, 0);
}

TEST_F(FirebaseIdentityTest, AsksAnEndpointThatStandsInForGooglesUnderItsPath) {
  // As --identity-endpoint names one: here the scripted provider, under the emulator's path.
  for (const std::string path :
       {"/identitytoolkit.googleapis.com", "/identitytoolkit.googleapis.com/"}) {
    // The empty first argument lets the parsed endpoint decide. The two paths differ by a trailing
    // slash, and both must lead to the same request path, without a doubled slash.
    FirebaseIdentity standIn(
        firebaseEndpoint("", parseHttpUrl(provider.origin() + path).value(), "the-key"));
    provider.script(200, users({{{"localId", "uid-1"}}}));
    ASSERT_TRUE(standIn.lookup(token)) << path;
    EXPECT_EQ(provider.lastPath(), "/identitytoolkit.googleapis.com/v1/accounts:lookup");
  }
  // Google's own endpoint has no path, so the prefix stays empty and the host name isn't repeated
  // in the path as it is for the emulator.
  const auto google = firebaseEndpoint("", unused(), "k");
  EXPECT_EQ(google.origin, "https://identitytoolkit.googleapis.com");
  EXPECT_EQ(google.pathPrefix, "");
}

TEST_F(FirebaseIdentityTest, NamesTheProvidersErrorForTheLog) {
  // The message is prose here, so the name has to come from the `reason` in the details.
  provider.script(400, nlohmann::json{{"error",
                                       {{"code", 400},
                                        {"message", "API key not valid. Please pass a valid key."},
                                        {"details", {{{"reason", "API_KEY_INVALID"}}}}}}}
                           .dump());
  EXPECT_EQ(identity.lookup(token).error().detail,
            "identity provider answered 400 API_KEY_INVALID");
  // The name ends at " : ", and the explanation after it stays out of the log line.
  provider.script(429, providerError(429, "QUOTA_EXCEEDED : Exceeded quota for verifying tokens."));
  EXPECT_EQ(identity.lookup(token).error().detail, "identity provider answered 429 QUOTA_EXCEEDED");
  // With no JSON there is no name to give. The line says so and does not copy the provider's page.
  provider.script(502, "<html>Bad Gateway</html>");
  EXPECT_EQ(identity.lookup(token).error().detail, "identity provider answered 502 (not JSON)");
}

TEST_F(FirebaseIdentityTest, DeletionNeedsARecentSignInAndIsRefusedLikeALookup) {
  // An old sign-in gets a kind of its own, since the token is still good and the user has only to
  // sign in again. The other failures are sorted as they are for a lookup.
  const std::vector<Case> cases = {
      {"deleted", 200, R"({"kind":"identitytoolkit#DeleteAccountResponse"})", std::nullopt},
      {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", 400, providerError(400, "CREDENTIAL_TOO_OLD_LOGIN_AGAIN"),
       Kind::RecentLoginRequired},
      {"USER_NOT_FOUND", 400, providerError(400, "USER_NOT_FOUND"), Kind::TokenRefused},
      {"QUOTA_EXCEEDED", 429, providerError(429, "QUOTA_EXCEEDED"), Kind::Unavailable},
      {"INVALID_API_KEY", 400, providerError(400, "INVALID_API_KEY"), Kind::Unavailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    provider.script(c.status, c.body);
    const auto deleted = identity.deleteUser(token);
    if (!c.expected) {
      EXPECT_TRUE(deleted) << deleted.error().detail;
      continue;
    }
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error().kind, *c.expected) << deleted.error().detail;
  }
  // Checks the last request. The path differs from a lookup's only in its final word.
  EXPECT_EQ(provider.lastPath(), "/identitytoolkit.googleapis.com/v1/accounts:delete");
}

TEST(FirebaseIdentity, NoAnswerIsUnavailable) {
  std::string origin;
  {
    // Lives just long enough to be given a port. Its destructor stops the server at the end of the
    // block, so the copied origin then names a port where it no longer listens.
    const ScriptedProvider gone;
    origin = gone.origin();
  }
  FirebaseIdentity identity(firebaseEndpoint(origin, unused(), ""));
  const auto user = identity.lookup(token);
  ASSERT_FALSE(user);
  // A connection that fails says nothing about the token, so it must not come out as a refusal.
  EXPECT_EQ(user.error().kind, Kind::Unavailable);
}

} // namespace
} // namespace mossgate::vault
