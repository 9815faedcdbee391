// The gate's own rules with a pinned clock. The provider here is a stand-in
// that counts lookups; the real emulator is exercised by the API tests.
#include "identity/token_gate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

namespace mossgate::vault {
namespace {

class PinnedClock final : public Clock {
public:
  std::int64_t now = 1'700'000'000'000;
  [[nodiscard]] std::int64_t nowMs() const override { return now; }
};

class CountingProvider final : public IdentityProvider {
public:
  int lookups = 0;
  Result<IdentityUser, IdentityProblem> answer = IdentityUser{"uid-1", "a@example.com", true};

  Result<IdentityUser, IdentityProblem> lookup(const std::string&) override {
    ++lookups;
    return answer;
  }
  Result<void, IdentityProblem> deleteUser(const std::string&) override { return {}; }
};

std::string base64Url(const std::string& text) {
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  out.resize(static_cast<std::size_t>(written));
  for (char& c : out)
    c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (!out.empty() && out.back() == '=')
    out.pop_back();
  return out;
}

std::string bearer(const std::string& alg, const std::string& aud, std::int64_t expSeconds,
                   const std::string& sub = "uid-1") {
  const nlohmann::json header = {{"alg", alg}};
  const nlohmann::json payload = {{"aud", aud}, {"sub", sub}, {"exp", expSeconds}};
  return "Bearer " + base64Url(header.dump()) + "." + base64Url(payload.dump()) + ".sig";
}

class TokenGateTest : public testing::Test {
protected:
  PinnedClock clock;
  CountingProvider provider;
  std::int64_t inAnHour = clock.now / 1000 + 3600;

  TokenGate gate(int cacheSeconds, bool emulator = true) {
    return TokenGate(provider, clock, {"demo-mossgate", emulator, cacheSeconds});
  }
  static bool refused(const Result<IdentityUser, IdentityProblem>& r) {
    return !r && r.error().kind == IdentityProblem::Kind::TokenRefused;
  }
};

TEST_F(TokenGateTest, RefusesBeforeAskingTheProvider) {
  auto g = gate(30);
  EXPECT_TRUE(refused(g.check("", "127.0.0.1")));
  EXPECT_TRUE(refused(g.check("Bearer", "127.0.0.1")));
  EXPECT_TRUE(refused(g.check("Bearer not.a-jwt", "127.0.0.1")));
  EXPECT_TRUE(refused(g.check(bearer("none", "other-project", inAnHour), "127.0.0.1")));
  EXPECT_TRUE(refused(g.check(bearer("none", "demo-mossgate", clock.now / 1000 - 1), "127.0.0.1")));
  EXPECT_TRUE(refused(g.check(bearer("HS256", "demo-mossgate", inAnHour), "127.0.0.1")));
  EXPECT_EQ(provider.lookups, 0);
}

TEST_F(TokenGateTest, AcceptsUnsignedTokensOnlyInEmulatorMode) {
  auto production = gate(30, false);
  EXPECT_TRUE(refused(production.check(bearer("none", "demo-mossgate", inAnHour), "127.0.0.1")));
  EXPECT_TRUE(production.check(bearer("RS256", "demo-mossgate", inAnHour), "127.0.0.1"));
  auto emulator = gate(30, true);
  EXPECT_TRUE(emulator.check(bearer("none", "demo-mossgate", inAnHour), "127.0.0.1"));
}

TEST_F(TokenGateTest, RefusesAProviderAnswerForAnotherSubject) {
  auto g = gate(30);
  EXPECT_TRUE(refused(g.check(bearer("none", "demo-mossgate", inAnHour, "uid-2"), "127.0.0.1")));
}

TEST_F(TokenGateTest, ReusesAVerdictForTheCacheTimeOnly) {
  auto g = gate(30);
  const auto token = bearer("none", "demo-mossgate", inAnHour);
  EXPECT_TRUE(g.check(token, "127.0.0.1"));
  clock.now += 29'999;
  EXPECT_TRUE(g.check(token, "127.0.0.1"));
  EXPECT_EQ(provider.lookups, 1);
  clock.now += 1;
  provider.answer = fail(IdentityProblem{IdentityProblem::Kind::TokenRefused, "USER_NOT_FOUND"});
  EXPECT_TRUE(refused(g.check(token, "127.0.0.1")));
  EXPECT_EQ(provider.lookups, 2);
}

TEST_F(TokenGateTest, NeverKeepsAVerdictBeyondTheTokensExpiry) {
  auto g = gate(30);
  const auto token = bearer("none", "demo-mossgate", clock.now / 1000 + 10);
  EXPECT_TRUE(g.check(token, "127.0.0.1"));
  clock.now += 10'000;
  EXPECT_TRUE(refused(g.check(token, "127.0.0.1")));
}

TEST_F(TokenGateTest, AsksEveryTimeWithTheCacheOffOrAfterForgetting) {
  auto off = gate(0);
  const auto token = bearer("none", "demo-mossgate", inAnHour);
  EXPECT_TRUE(off.check(token, "127.0.0.1"));
  EXPECT_TRUE(off.check(token, "127.0.0.1"));
  EXPECT_EQ(provider.lookups, 2);

  auto cached = gate(30);
  EXPECT_TRUE(cached.check(token, "127.0.0.1"));
  cached.forget(token.substr(7));
  EXPECT_TRUE(cached.check(token, "127.0.0.1"));
  EXPECT_EQ(provider.lookups, 4);
}

TEST_F(TokenGateTest, DoesNotCacheAnUnreachableProvider) {
  auto g = gate(30);
  const auto token = bearer("none", "demo-mossgate", inAnHour);
  provider.answer = fail(IdentityProblem{IdentityProblem::Kind::Unavailable, "down"});
  EXPECT_FALSE(g.check(token, "127.0.0.1"));
  provider.answer = IdentityUser{"uid-1", "a@example.com", true};
  EXPECT_TRUE(g.check(token, "127.0.0.1"));
}

} // namespace
} // namespace mossgate::vault
