// The gate's own rules with a pinned clock. The provider here is a stand-in
// that counts lookups; the real emulator and a scripted provider are
// exercised by the API tests.
#include "base64url.h"
#include "identity/token_gate.h"

#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

namespace mossgate::vault {
namespace {

class PinnedClock final : public Clock {
public:
  std::int64_t now = 1'700'000'000'000;
  [[nodiscard]] std::int64_t nowMs() const override { return now; }
};

class CountingProvider final : public IdentityProvider {
public:
  std::mutex mutex;
  int lookups = 0;
  Result<IdentityUser, IdentityProblem> answer = IdentityUser{"uid-1", "a@example.com", true};

  Result<IdentityUser, IdentityProblem> lookup(const std::string&) override {
    const std::lock_guard lock(mutex);
    ++lookups;
    return answer;
  }
  Result<void, IdentityProblem> deleteUser(const std::string&) override { return {}; }
};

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

  TokenGate gate(int cacheSeconds, bool emulator = true, FailureLimit limit = {}) {
    return TokenGate(provider, clock, {"demo-mossgate", emulator, cacheSeconds, limit});
  }
  static bool refused(const Result<IdentityUser, IdentityProblem>& r) {
    return !r && r.error().kind == IdentityProblem::Kind::TokenRefused;
  }
  static bool heldOff(const Result<IdentityUser, IdentityProblem>& r) {
    return !r && r.error().kind == IdentityProblem::Kind::TooManyFailures;
  }
  /** A well-formed token of its own, so that no cached verdict answers for it. */
  std::string freshToken() { return bearer("none", "demo-mossgate", inAnHour + ++issued); }
  void refuseAtTheProvider() {
    provider.answer = fail(IdentityProblem{IdentityProblem::Kind::TokenRefused, "USER_NOT_FOUND"});
  }
  std::int64_t issued = 0;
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

TEST_F(TokenGateTest, RefusesAnExpiryNoClockCanReach) {
  // Its milliseconds would overflow 64 bits; the sanitizer build stops on any such conversion.
  const nlohmann::json header = {{"alg", "none"}};
  for (const double exp : {1e300, -1e300, 1e16}) {
    const nlohmann::json payload = {{"aud", "demo-mossgate"}, {"sub", "uid-1"}, {"exp", exp}};
    auto g = gate(30);
    EXPECT_TRUE(refused(
        g.check("Bearer " + base64Url(header.dump()) + "." + base64Url(payload.dump()) + ".sig",
                "127.0.0.1")));
  }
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

TEST_F(TokenGateTest, JunkTokensNeverReachTheProviderNorPushOutRealVerdicts) {
  // A burst large enough that the flood below is refused for what it is, not held off.
  TokenGate g(provider, clock, {"demo-mossgate", true, 30, {1'000'000, 1'000, 10'000}, 50});
  const auto good = bearer("none", "demo-mossgate", inAnHour);
  ASSERT_TRUE(g.check(good, "198.51.100.1"));
  // More than the cache holds, of each kind that the claims alone refuse.
  for (int i = 0; i < 200; ++i) {
    const std::string sub = "junk-" + std::to_string(i);
    const std::string junk = i % 4 == 0   ? "Bearer x.y" + std::to_string(i)
                             : i % 4 == 1 ? bearer("none", "other-project", inAnHour, sub)
                             : i % 4 == 2
                                 ? bearer("none", "demo-mossgate", clock.now / 1000 - 1, sub)
                                 : bearer("HS256", "demo-mossgate", inAnHour, sub);
    ASSERT_TRUE(refused(g.check(junk, "198.51.100.2"))) << i;
  }
  EXPECT_EQ(provider.lookups, 1);
  EXPECT_TRUE(g.check(good, "198.51.100.1"));
  EXPECT_EQ(provider.lookups, 1);
}

TEST_F(TokenGateTest, KeepsADefiniteRefusalButNotAProviderThatFailedToAnswer) {
  auto g = gate(30);
  const auto token = freshToken();
  refuseAtTheProvider();
  EXPECT_TRUE(refused(g.check(token, "198.51.100.1")));
  provider.answer = IdentityUser{"uid-1", "a@example.com", true};
  EXPECT_TRUE(refused(g.check(token, "198.51.100.1")));
  EXPECT_EQ(provider.lookups, 1);

  const auto other = freshToken();
  for (const char* detail :
       {"identity provider answered 429 QUOTA_EXCEEDED",
        "identity provider answered 400 CONFIGURATION_NOT_FOUND", "lookup answer without a user"}) {
    provider.answer = fail(IdentityProblem{IdentityProblem::Kind::Unavailable, detail});
    const auto outcome = g.check(other, "198.51.100.1");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, IdentityProblem::Kind::Unavailable);
  }
  provider.answer = IdentityUser{"uid-1", "a@example.com", true};
  EXPECT_TRUE(g.check(other, "198.51.100.1"));
}

TEST_F(TokenGateTest, HoldsOffAClientAfterABurstOfFailuresBeforeAskingTheProvider) {
  auto g = gate(30);
  refuseAtTheProvider();
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(refused(g.check(freshToken(), "203.0.113.7"))) << i;
  EXPECT_EQ(provider.lookups, 20);

  provider.answer = IdentityUser{"uid-1", "a@example.com", true};
  EXPECT_TRUE(heldOff(g.check(freshToken(), "203.0.113.7")));
  EXPECT_TRUE(heldOff(g.check("Bearer junk", "203.0.113.7")));
  EXPECT_EQ(provider.lookups, 20);
  // Another address is not affected.
  EXPECT_TRUE(g.check(freshToken(), "203.0.113.8"));

  // One failure is forgiven per second.
  clock.now += 1'000;
  EXPECT_TRUE(refused(g.check("Bearer junk", "203.0.113.7")));
  EXPECT_TRUE(heldOff(g.check("Bearer junk", "203.0.113.7")));
  // After the whole burst has refilled, the client is as good as new.
  clock.now += 20'000;
  EXPECT_TRUE(g.check(freshToken(), "203.0.113.7"));
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(refused(g.check("Bearer junk", "203.0.113.7"))) << i;
  EXPECT_TRUE(heldOff(g.check("Bearer junk", "203.0.113.7")));
}

TEST_F(TokenGateTest, CountsOnlyFailedChecks) {
  auto g = gate(0);
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(g.check(freshToken(), "203.0.113.7")) << i;
  // A provider that fails to answer says nothing about the client.
  provider.answer = fail(IdentityProblem{IdentityProblem::Kind::Unavailable, "down"});
  for (int i = 0; i < 100; ++i) {
    const auto outcome = g.check(freshToken(), "203.0.113.7");
    ASSERT_FALSE(outcome);
    ASSERT_EQ(outcome.error().kind, IdentityProblem::Kind::Unavailable) << i;
  }
  // Neither does a request without any token: nothing is guessed, nothing checked.
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(refused(g.check("", "203.0.113.7"))) << i;
  provider.answer = IdentityUser{"uid-1", "a@example.com", true};
  EXPECT_TRUE(g.check(freshToken(), "203.0.113.7"));
  EXPECT_EQ(provider.lookups, 201);
}

TEST_F(TokenGateTest, MalformedTokensCountAsFailures) {
  auto g = gate(30);
  // Spread over a little time, as a real burst is: a fraction of a refill is no failure to spend.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(refused(g.check("Bearer not-a-token-" + std::to_string(i), "203.0.113.7")));
    clock.now += 10;
  }
  EXPECT_TRUE(heldOff(g.check(freshToken(), "203.0.113.7")));
  EXPECT_EQ(provider.lookups, 0);
}

TEST_F(TokenGateTest, AHeldOffClientStillGetsVerdictsAlreadyKnown) {
  auto g = gate(30);
  const auto good = freshToken();
  ASSERT_TRUE(g.check(good, "192.0.2.1"));
  refuseAtTheProvider();
  const auto bad = freshToken();
  ASSERT_TRUE(refused(g.check(bad, "192.0.2.1")));
  for (int i = 0; i < 19; ++i)
    ASSERT_TRUE(refused(g.check("Bearer junk", "192.0.2.1")));
  provider.answer = IdentityUser{"uid-1", "a@example.com", true};

  // A person behind the same address as a noisy client keeps working…
  EXPECT_TRUE(g.check(good, "192.0.2.1"));
  // …but a token that needs the provider, or that failed before, waits.
  EXPECT_TRUE(heldOff(g.check(freshToken(), "192.0.2.1")));
  EXPECT_TRUE(heldOff(g.check(bad, "192.0.2.1")));
  EXPECT_EQ(provider.lookups, 2);
}

TEST_F(TokenGateTest, CountsAnIpv6ClientByItsPrefix) {
  auto g = gate(30);
  for (int i = 1; i <= 20; ++i)
    ASSERT_TRUE(refused(g.check("Bearer junk", "2001:db8:1:2::" + std::to_string(i))));
  EXPECT_TRUE(heldOff(g.check(freshToken(), "2001:db8:1:2:abcd::99")));
  EXPECT_TRUE(g.check(freshToken(), "2001:db8:1:3::1"));

  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(refused(g.check("Bearer junk", "::ffff:192.0.2.9")));
  EXPECT_TRUE(heldOff(g.check(freshToken(), "192.0.2.9")));
}

TEST_F(TokenGateTest, ConcurrentFailuresAreHeldNearTheBurst) {
  auto g = gate(0);
  refuseAtTheProvider();
  std::vector<std::string> tokens;
  for (int i = 0; i < 8 * 50; ++i)
    tokens.push_back(freshToken());
  std::mutex mutex;
  int wrong = 0;
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = 0; i < 50; ++i) {
        const auto outcome = g.check(tokens[t * 50 + i], "203.0.113.7");
        if (!refused(outcome) && !heldOff(outcome)) {
          const std::lock_guard lock(mutex);
          ++wrong;
        }
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(wrong, 0);
  // Checks already under way when the burst ran out may still finish: at most one per thread.
  EXPECT_GE(provider.lookups, 20);
  EXPECT_LE(provider.lookups, 20 + 8);
}

TEST(FailureLimiter, KeepsItsTableBoundedAndLetsNoFloodEscapeTheLimit) {
  PinnedClock clock;
  FailureLimiter limiter(clock, {3, 1'000, 100});
  limiter.recordFailure("10.0.0.1");
  for (int i = 0; i < 10'000; ++i)
    limiter.recordFailure("10.1." + std::to_string(i / 256) + '.' + std::to_string(i % 256));
  EXPECT_EQ(limiter.trackedClients(), 100U);
  // Those in the table keep their own count; the rest share one, long spent.
  EXPECT_TRUE(limiter.allows("10.0.0.1"));
  EXPECT_FALSE(limiter.allows("10.2.0.1"));
  // Once their failures are forgiven, clients give their places up.
  clock.now += 3'000;
  EXPECT_TRUE(limiter.allows("10.2.0.1"));
  limiter.recordFailure("10.2.0.1");
  EXPECT_EQ(limiter.trackedClients(), 1U);
}

} // namespace
} // namespace mossgate::vault
