// The gate's rules with a pinned clock: tokens are judged in process (claims,
// signature, key id) before the provider is asked; the provider's answers are
// kept per user for the cache time, carry validSince, and carry a user
// through an outage for the grace time. The provider is a stand-in that
// counts lookups; the certificate address is scripted. The real service
// against a signing stand-in is exercised by the API tests.
#include "identity/token_gate.h"
#include "pinned_clock.h"
#include "scripted_certificates.h"
#include "test_signer.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace mossgate::vault {
namespace {

using Kind = IdentityProblem::Kind;
constexpr const char* project = "demo-mossgate";

// Generating an RSA key is slow, so each signer is made once, on first use, and shared by the
// tests.
const TestSigner& providerKey() {
  static const TestSigner signer = TestSigner::rsa();
  return signer;
}
// A second valid key that the fixture does not publish. Its tokens are well formed and can even
// claim the key id "k1", so only the signature check can tell them apart.
const TestSigner& strangerKey() {
  static const TestSigner signer = TestSigner::rsa();
  return signer;
}

/** Answers each lookup for the token's subject: a verified user unless scripted otherwise. */
class ScriptedProvider final : public IdentityProvider {
public:
  Result<IdentityUser, IdentityProblem> lookup(const std::string& idToken) override {
    // Reads the subject without checking the result, so this relies on the gate passing on only
    // tokens that decode.
    const std::string uid = decodeToken(idToken).value().claims.subject;
    const std::lock_guard lock(mutex_);
    // Counted before the outage check, so failed lookups count too; the outage test compares this
    // number with the gate's own counter.
    ++lookups_;
    // An outage wins over scripted answers, which stay in place and apply again after
    // setDown(false).
    if (down_)
      return fail(IdentityProblem{Kind::Unavailable, "identity provider answered 503"});
    if (const auto found = answers_.find(uid); found != answers_.end())
      return found->second;
    // The last field is the user's validSince in milliseconds; 0 lies before every sign-in used
    // here, so nothing counts as revoked.
    return IdentityUser{uid, uid + "@example.com", true, 0};
  }
  Result<void, IdentityProblem> deleteUser(const std::string&) override { return {}; }

  // Replaces an earlier answer for the same user, which lets a test change the provider's mind
  // half-way. The lock is needed because the gate may call lookup() from several threads.
  void answer(const std::string& uid, Result<IdentityUser, IdentityProblem> answer) {
    const std::lock_guard lock(mutex_);
    answers_.insert_or_assign(uid, std::move(answer));
  }
  void refuse(const std::string& uid, const std::string& name = "USER_DISABLED") {
    answer(uid, fail(IdentityProblem{Kind::TokenRefused, name}));
  }
  void setDown(bool down) {
    const std::lock_guard lock(mutex_);
    down_ = down;
  }
  int lookups() {
    const std::lock_guard lock(mutex_);
    return lookups_;
  }

private:
  std::mutex mutex_;
  std::map<std::string, Result<IdentityUser, IdentityProblem>> answers_;
  bool down_ = false;
  int lookups_ = 0;
};

class TokenGateTest : public testing::Test {
protected:
  TokenGateTest() { certificates.publish(certificateDocument({{"k1", &providerKey()}})); }

  // The order matters: keys is built from certificates and clock, so both must be declared before
  // it.
  PinnedClock clock;
  ScriptedCertificates certificates;
  PublishedKeys keys{certificates, clock};
  ScriptedProvider provider;

  // Each call makes a gate with no kept lookups and zeroed counters, but on the fixture's
  // provider, keys and clock. A test can therefore move clock.now or script the provider after
  // making its gate.
  TokenGate gate(TokenGateSettings settings = {project}) {
    return TokenGate(provider, keys, clock, std::move(settings));
  }

  /** Valid claims for `uid` now, with `changes` merged in (null removes a claim). */
  nlohmann::json claims(const std::string& uid = "uid-1", const nlohmann::json& changes = {}) {
    // Times follow the pinned clock: sign-in 60 s ago, expiry 3540 s ahead. Tests that move the
    // clock far call this again to get a token that is still current.
    nlohmann::json payload = validClaims(project, clock.now, uid);
    // A null patch would replace the whole payload.
    if (changes.is_object())
      payload.merge_patch(changes);
    return payload;
  }
  // Gives the whole Authorization value, scheme included, since that is what check() takes.
  std::string signedToken(const std::string& uid = "uid-1", const nlohmann::json& changes = {},
                          const std::string& keyId = "k1") {
    return "Bearer " + providerKey().token(keyId, claims(uid, changes));
  }
  // Claims carry seconds while the clock counts milliseconds. Values compared with authTimeMs or
  // validSince have to be multiplied by 1000 again.
  [[nodiscard]] std::int64_t seconds(std::int64_t offset = 0) const {
    return clock.now / 1000 + offset;
  }

  // Refused means the token or its user was judged and turned down; unavailable means no judgement
  // could be made. The tests keep the two strictly apart.
  static bool refused(const Result<TokenHolder, IdentityProblem>& r) {
    return !r && r.error().kind == Kind::TokenRefused;
  }
  static bool unavailable(const Result<TokenHolder, IdentityProblem>& r) {
    return !r && r.error().kind == Kind::Unavailable;
  }
  // A label that is not in the list fails the test instead of passing as a count of 0, so a
  // misspelt name cannot satisfy an expectation of zero. ADD_FAILURE does not leave the function,
  // hence the return.
  static std::uint64_t verdicts(const TokenGate& g, const std::string& label) {
    for (const auto& [name, count] : g.counters().verdicts) {
      if (name == label)
        return count;
    }
    ADD_FAILURE() << "no verdict " << label;
    return 0;
  }
};

TEST_F(TokenGateTest, AcceptsAValidlySignedTokenAfterLookingItsUserUp) {
  auto g = gate();
  const auto user = g.check(signedToken());
  ASSERT_TRUE(user) << user.error().detail;
  EXPECT_EQ(user.value().user.uid, "uid-1");
  EXPECT_EQ(user.value().user.email, "uid-1@example.com");
  EXPECT_EQ(provider.lookups(), 1);
  EXPECT_EQ(verdicts(g, "accepted"), 1U);
}

// Lookups are kept per user, but the sign-in time belongs to the token. One lookup serves both
// tokens here, and each must still report its own time, 10 s and 600 s ago; a sign-in time stored
// with the lookup would give the second token the first one's.
TEST_F(TokenGateTest, HandsOnEachTokensOwnSignInTimeAlsoFromAKeptLookup) {
  auto g = gate();
  const auto fresh = g.check(signedToken("uid-1", {{"auth_time", seconds(-10)}}));
  // The same user's older sign-in on another device, answered from the kept lookup.
  const auto older = g.check(signedToken("uid-1", {{"auth_time", seconds(-600)}}));
  ASSERT_TRUE(fresh && older);
  EXPECT_EQ(provider.lookups(), 1);
  EXPECT_EQ(fresh.value().authTimeMs, seconds(-10) * 1000);
  EXPECT_EQ(older.value().authTimeMs, seconds(-600) * 1000);
}

TEST_F(TokenGateTest, RefusesInProcessWhateverFailsItsClaimsOrSignature) {
  const std::string good = providerKey().token("k1", claims());
  const std::string signedPart = good.substr(0, good.rfind('.'));
  std::string flipped = providerKey().sign(signedPart);
  // Changes one bit of the raw bytes before encoding, so the signature keeps its length and still
  // decodes. It must fail in verification, not as malformed.
  flipped[7] = static_cast<char>(flipped[7] ^ 0x40);
  const std::string otherPayload =
      good.substr(0, good.find('.')) + "." + base64Url(claims("uid-2").dump());
  struct Case {
    const char* name;
    std::string authorization;
    const char* verdict;
  };
  // Several cases sit right on a limit: 61 s ahead is one past the allowed minute, 129 characters
  // one past the longest subject, and an exp equal to the current second already counts as
  // expired. The unsigned token has no key id either, yet must come out as bad_algorithm, so the
  // algorithm is judged before the missing key id.
  const std::vector<Case> cases = {
      {"no header", "", "missing"},
      {"another scheme", "Basic dXNlcjpwYXNz", "missing"},
      {"an empty bearer", "Bearer ", "missing"},
      {"two parts", "Bearer abc.def", "malformed"},
      {"a subject of the wrong type", signedToken("uid-1", {{"sub", 12}}), "malformed"},
      {"no auth_time", signedToken("uid-1", {{"auth_time", nullptr}}), "malformed"},
      {"no key id", "Bearer " + providerKey().token("", claims()), "malformed"},
      {"unsigned", "Bearer " + unsignedToken(claims()), "bad_algorithm"},
      {"HS256", "Bearer " + providerKey().token("k1", claims(), "HS256"), "bad_algorithm"},
      {"RS512", "Bearer " + providerKey().token("k1", claims(), "RS512"), "bad_algorithm"},
      {"another project", signedToken("uid-1", {{"aud", "other"}}), "bad_claims"},
      {"another issuer", signedToken("uid-1", {{"iss", "https://securetoken.google.com/other"}}),
       "bad_claims"},
      {"an issuer over http",
       signedToken("uid-1", {{"iss", "http://securetoken.google.com/demo-mossgate"}}),
       "bad_claims"},
      {"an issuer without the project",
       signedToken("uid-1", {{"iss", "https://securetoken.google.com/"}}), "bad_claims"},
      {"issued 61 s ahead", signedToken("uid-1", {{"iat", seconds(61)}}), "bad_claims"},
      {"signed in 61 s ahead", signedToken("uid-1", {{"auth_time", seconds(61)}}), "bad_claims"},
      {"an empty subject", signedToken(""), "bad_claims"},
      {"a subject of 129 characters", signedToken(std::string(129, 'u')), "bad_claims"},
      {"expired just now", signedToken("uid-1", {{"exp", seconds()}}), "expired"},
      {"expired an hour ago", signedToken("uid-1", {{"exp", seconds(-3600)}}), "expired"},
      {"an unknown key id", signedToken("uid-1", {}, "k9"), "unknown_key"},
      {"one bit of the signature flipped", "Bearer " + signedPart + "." + base64Url(flipped),
       "bad_signature"},
      {"signed by another key", "Bearer " + strangerKey().token("k1", claims()), "bad_signature"},
      {"claims changed after signing", "Bearer " + otherPayload + good.substr(good.rfind('.')),
       "bad_signature"},
      {"no signature", "Bearer " + signedPart + ".", "bad_signature"},
  };
  auto g = gate();
  std::map<std::string, std::uint64_t> expected;
  // All cases share one gate, so the expected counts are added up per verdict. Checking after each
  // case pins a wrong verdict to the case that caused it.
  for (const auto& c : cases) {
    EXPECT_TRUE(refused(g.check(c.authorization))) << c.name;
    ++expected[c.verdict];
    EXPECT_EQ(verdicts(g, c.verdict), expected[c.verdict]) << c.name;
  }
  // A refusal in process must cost the provider nothing, whichever rule failed.
  EXPECT_EQ(provider.lookups(), 0);
  EXPECT_EQ(verdicts(g, "accepted"), 0U);
}

// The accepting side of the limits above: 60 s ahead and 128 characters pass. The last subject is
// 128 characters but 129 bytes in UTF-8, as "ü" takes two, so the limit must count characters and
// not bytes.
TEST_F(TokenGateTest, AllowsTheProvidersClockAMinuteAheadOfOurs) {
  auto g = gate();
  EXPECT_TRUE(g.check(signedToken("uid-1", {{"iat", seconds(60)}, {"auth_time", seconds(60)}})));
  EXPECT_TRUE(g.check(signedToken(std::string(128, 'u'))));
  EXPECT_TRUE(g.check(signedToken("ü-" + std::string(126, 'u'))));
}

TEST_F(TokenGateTest, KeepsAUsersLookupForTheCacheTimeAcrossTheirTokens) {
  // The third setting is the cache time in seconds. At 29'999 ms the lookup is still used, even
  // for a token with another iat; one millisecond later, at 30'000, the provider is asked again
  // and the refusal scripted meanwhile shows.
  auto g = gate({project, false, 30});
  ASSERT_TRUE(g.check(signedToken()));
  // Another token of the same user (a refreshed one, another device) is answered too.
  clock.now += 29'999;
  ASSERT_TRUE(g.check(signedToken("uid-1", {{"iat", seconds(-1)}})));
  EXPECT_EQ(provider.lookups(), 1);
  // Then the provider is asked again, and a user disabled meanwhile is refused.
  provider.refuse("uid-1");
  clock.now += 1;
  EXPECT_TRUE(refused(g.check(signedToken())));
  EXPECT_EQ(provider.lookups(), 2);
  EXPECT_EQ(verdicts(g, "refused_by_provider"), 1U);
  // Other users are asked about on their own.
  EXPECT_TRUE(g.check(signedToken("uid-2")));
  EXPECT_EQ(provider.lookups(), 3);
}

TEST_F(TokenGateTest, AsksAgainForATokenThatKnowsTheAddressBetterThanTheKeptLookup) {
  auto g = gate();
  provider.answer("uid-1", IdentityUser{"uid-1", "uid-1@example.com", false, 0});
  const auto before = g.check(signedToken("uid-1", {{"email_verified", false}}));
  ASSERT_TRUE(before);
  EXPECT_FALSE(before.value().user.emailVerified);

  // The user verified the address and the client forced a token refresh.
  provider.answer("uid-1", IdentityUser{"uid-1", "uid-1@example.com", true, 0});
  // One second is well within the cache time, so only the token's claim of a verified address,
  // against the kept unverified one, can cause the second lookup.
  clock.now += 1'000;
  const auto after = g.check(signedToken("uid-1", {{"email_verified", true}}));
  ASSERT_TRUE(after);
  EXPECT_TRUE(after.value().user.emailVerified);
  EXPECT_EQ(provider.lookups(), 2);

  // The same for a changed address (compared in the provider's folded form).
  ASSERT_TRUE(g.check(signedToken("uid-1", {{"email", "UID-1@Example.com"}})));
  EXPECT_EQ(provider.lookups(), 2);
  provider.answer("uid-1", IdentityUser{"uid-1", "new@example.com", true, 0});
  const auto moved = g.check(signedToken("uid-1", {{"email", "new@example.com"}}));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved.value().user.email, "new@example.com");
  EXPECT_EQ(provider.lookups(), 3);
}

TEST_F(TokenGateTest, RefusesATokenSignedInBeforeTheUsersValidSince) {
  auto g = gate();
  // validSince lies 30 s back. The default token signed in 60 s ago and is refused; one signed in
  // exactly at validSince passes, so the comparison must be strict.
  const std::int64_t revokedAt = seconds(-30);
  provider.answer("uid-1", IdentityUser{"uid-1", "uid-1@example.com", true, revokedAt * 1000});
  // validClaims signed in a minute ago: before the revocation.
  EXPECT_TRUE(refused(g.check(signedToken())));
  EXPECT_EQ(verdicts(g, "revoked"), 1U);
  // A sign-in at or after it is fine, and is judged by the same kept lookup.
  EXPECT_TRUE(g.check(signedToken("uid-1", {{"auth_time", revokedAt}, {"iat", revokedAt}})));
  EXPECT_EQ(provider.lookups(), 1);

  // A revocation made now shows once the kept lookup has expired.
  provider.answer("uid-1", IdentityUser{"uid-1", "uid-1@example.com", true, seconds(1) * 1000});
  // The clock has not moved since the first lookup, so the old validSince goes on deciding until
  // exactly 30'000 ms have been added. Then the new one, a second after the starting time, refuses
  // the same token.
  const auto beforeIt = signedToken("uid-1", {{"auth_time", revokedAt}, {"iat", revokedAt}});
  EXPECT_TRUE(g.check(beforeIt));
  clock.now += 30'000;
  EXPECT_TRUE(refused(g.check(beforeIt)));
  EXPECT_EQ(verdicts(g, "revoked"), 2U);
}

TEST_F(TokenGateTest, KeepsARefusalForTheTokenRefusedOnly) {
  auto g = gate();
  provider.refuse("uid-1", "INVALID_ID_TOKEN");
  // Kept in a variable so that both checks see the very same token; its refusal is remembered and
  // the provider asked once. Storing the refusal for the user instead would lock out the new
  // sign-in below.
  const auto token = signedToken();
  EXPECT_TRUE(refused(g.check(token)));
  EXPECT_TRUE(refused(g.check(token)));
  EXPECT_EQ(provider.lookups(), 1);
  // A new sign-in of the same user is asked about afresh.
  provider.answer("uid-1", IdentityUser{"uid-1", "uid-1@example.com", true, 0});
  EXPECT_TRUE(g.check(signedToken("uid-1", {{"iat", seconds()}, {"auth_time", seconds()}})));
  EXPECT_EQ(provider.lookups(), 2);
}

// The subject of a verified token and the user in the answer must agree; otherwise one user's
// token would be let in as somebody else.
TEST_F(TokenGateTest, RefusesAProviderAnswerAboutAnotherUser) {
  auto g = gate();
  provider.answer("uid-1", IdentityUser{"uid-2", "uid-2@example.com", true, 0});
  EXPECT_TRUE(refused(g.check(signedToken())));
}

TEST_F(TokenGateTest, CarriesUsersLookedUpRecentlyThroughAnOutageAndNoOneElse) {
  auto g = gate();
  ASSERT_TRUE(g.check(signedToken("recent")));
  provider.refuse("refused");
  ASSERT_TRUE(refused(g.check(signedToken("refused"))));
  // validSince is the present moment, so the default token, signed in 60 s earlier, is revoked.
  // The lookup itself succeeded and is kept, which matters during the outage below.
  provider.answer("revoked", IdentityUser{"revoked", "revoked@example.com", true, clock.now});
  ASSERT_TRUE(refused(g.check(signedToken("revoked"))));

  provider.setDown(true);
  // Past the 30 s cache time, so each valid token makes the gate ask the provider and meet the
  // outage.
  clock.now += 31'000;
  // A token issued during the outage works too: the user was vouched for, not the token.
  const auto recent = g.check(signedToken("recent", {{"iat", seconds()}}));
  ASSERT_TRUE(recent) << recent.error().detail;
  EXPECT_EQ(recent.value().user.uid, "recent");
  EXPECT_EQ(verdicts(g, "accepted_during_outage"), 1U);
  EXPECT_TRUE(unavailable(g.check(signedToken("newcomer"))));
  EXPECT_TRUE(unavailable(g.check(signedToken("refused"))));
  // Refused rather than unavailable: the kept validSince still counts in the grace time. This
  // token signed in at 31 - 60 = 29 s before it.
  EXPECT_TRUE(refused(g.check(signedToken("revoked"))));
  // Junk stays junk, and is refused without asking.
  const int asked = provider.lookups();
  EXPECT_TRUE(refused(g.check(signedToken("recent", {}, "k9"))));
  EXPECT_EQ(provider.lookups(), asked);

  // Brings the total since the first lookup to 599'999 ms, the last millisecond of the ten-minute
  // grace. The grace runs from that lookup; being accepted during the outage at 31 s did not
  // extend it.
  clock.now += 10 * 60'000 - 31'000 - 1;
  EXPECT_TRUE(g.check(signedToken("recent")));
  clock.now += 1;
  EXPECT_TRUE(unavailable(g.check(signedToken("recent"))));

  // Nothing of the outage is kept: the provider is asked as soon as it answers.
  provider.setDown(false);
  EXPECT_TRUE(g.check(signedToken("newcomer")));
  const auto counted = g.counters();
  EXPECT_EQ(counted.providerLookups, static_cast<std::uint64_t>(provider.lookups()));
  // The failed lookups are three for "recent" and one each for "newcomer", "refused" and
  // "revoked". The token with key id k9 adds none.
  EXPECT_EQ(counted.providerLookupsUnavailable, 6U);
}

TEST_F(TokenGateTest, ForgetsADeletedUserAtOnce) {
  auto g = gate();
  ASSERT_TRUE(g.check(signedToken()));
  provider.refuse("uid-1", "USER_NOT_FOUND");
  // The clock stands still, so without this call the kept lookup would go on accepting the user.
  g.forget("uid-1");
  EXPECT_TRUE(refused(g.check(signedToken())));
  // Nor does an outage right after the deletion let them back in.
  g.forget("uid-1");
  // The clock has not moved, so this is the token just refused. Unavailable instead of refused
  // shows that forget() drops a kept refusal as well as a kept user.
  provider.setDown(true);
  EXPECT_TRUE(unavailable(g.check(signedToken())));
}

TEST_F(TokenGateTest, WithTheCacheOffAsksEveryTimeAndGivesNoGrace) {
  // A cache time of 0 also switches off the grace: a user accepted a moment ago becomes
  // unavailable as soon as the provider is down.
  auto g = gate({project, false, 0});
  ASSERT_TRUE(g.check(signedToken()));
  ASSERT_TRUE(g.check(signedToken()));
  EXPECT_EQ(provider.lookups(), 2);
  provider.setDown(true);
  EXPECT_TRUE(unavailable(g.check(signedToken())));
}

TEST_F(TokenGateTest, InEmulatorModeTakesUnsignedTokensOnlyAndNeverFetchesCertificates) {
  // The second setting turns on emulator mode. Only the first token reaches the provider; the
  // signed one fails on its algorithm and the other two on their claims, which leaves one lookup
  // in all.
  auto g = gate({project, true});
  EXPECT_TRUE(g.check("Bearer " + unsignedToken(claims())));
  EXPECT_TRUE(refused(g.check(signedToken("uid-2"))));
  EXPECT_EQ(verdicts(g, "bad_algorithm"), 1U);
  // The same claim rules apply.
  EXPECT_TRUE(refused(g.check("Bearer " + unsignedToken(claims("uid-3", {{"aud", "other"}})))));
  EXPECT_TRUE(refused(g.check("Bearer " + unsignedToken(claims("uid-3", {{"exp", seconds(-1)}})))));
  EXPECT_EQ(provider.lookups(), 1);
  EXPECT_EQ(certificates.fetches(), 0);
}

TEST_F(TokenGateTest, WithoutCertificatesSignedTokensAreUnavailableAndNobodyIsAsked) {
  // Comes before the first check, so no certificates have been fetched yet that could still verify
  // the token.
  certificates.goDown();
  auto g = gate();
  EXPECT_TRUE(unavailable(g.check(signedToken())));
  EXPECT_EQ(provider.lookups(), 0);
  // Claims are judged first, and need no certificates.
  EXPECT_TRUE(refused(g.check(signedToken("uid-1", {{"aud", "other"}}))));
  certificates.publish(certificateDocument({{"k1", &providerKey()}}));
  clock.now += 1'000;
  EXPECT_TRUE(g.check(signedToken()));
  // One failed fetch and one good one: the token for another project, refused in between, caused
  // none.
  EXPECT_EQ(g.counters().certificateFetches, 2U);
  EXPECT_EQ(g.counters().certificateFetchesFailed, 1U);
}

TEST_F(TokenGateTest, NoFloodOfJunkKeepsAValidTokenOut) {
  // The last setting is the capacity, 50 users. The 3'000 junk tokens are sixty times that, so if
  // they took up places the valid user's lookup would be pushed out and asked for again.
  auto g = gate({project, false, 30, 10 * 60'000, 50});
  const auto good = signedToken();
  ASSERT_TRUE(g.check(good));
  const std::vector<std::string> forged = {
      signedToken("victim", {}, "made-up"),
      "Bearer " + strangerKey().token("k1", claims("victim")),
      "Bearer " + unsignedToken(claims("victim")),
  };
  for (int i = 0; i < 3'000; ++i) {
    const std::string junk =
        i % 4 == 3 ? "Bearer x.y" + std::to_string(i) : forged[static_cast<std::size_t>(i % 4)];
    ASSERT_TRUE(refused(g.check(junk))) << i;
  }
  EXPECT_TRUE(g.check(good));
  EXPECT_TRUE(g.check(signedToken("newcomer")));
  EXPECT_EQ(provider.lookups(), 2);
  // The first fetch, then one refresh for the made-up key id, and no more for a minute.
  EXPECT_EQ(certificates.fetches(), 2);
}

TEST_F(TokenGateTest, KeepsNoMoreUsersThanItsCapacityDroppingTheOldestFirst) {
  auto g = gate({project, false, 30, 10 * 60'000, 3});
  for (const char* uid : {"u1", "u2", "u3", "u4"}) {
    ASSERT_TRUE(g.check(signedToken(uid)));
    // Gives each lookup its own age, so which one is oldest is clear. The few milliseconds in all
    // stay far below the cache time.
    clock.now += 1;
  }
  EXPECT_EQ(provider.lookups(), 4);
  // u4 pushed out u1, the oldest of three. u4 and u2 are answered without asking, and only u1
  // needs a fifth lookup.
  ASSERT_TRUE(g.check(signedToken("u4")));
  ASSERT_TRUE(g.check(signedToken("u2")));
  EXPECT_EQ(provider.lookups(), 4);
  ASSERT_TRUE(g.check(signedToken("u1")));
  EXPECT_EQ(provider.lookups(), 5);
}

TEST_F(TokenGateTest, CountsUnderStableLabelsFromManyThreads) {
  auto g = gate();
  std::vector<std::string> labels;
  for (const auto& [label, count] : g.counters().verdicts)
    labels.push_back(label);
  // Read from a gate that has judged nothing yet: labels must be listed even at a count of 0, and
  // in this order.
  EXPECT_EQ(labels, (std::vector<std::string>{"accepted", "accepted_during_outage", "missing",
                                              "malformed", "bad_algorithm", "bad_claims", "expired",
                                              "unknown_key", "bad_signature", "revoked",
                                              "refused_by_provider", "unavailable"}));

  const auto good = signedToken();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread mixes accepted tokens, malformed ones and counter reads, so counting and reading
    // overlap. Four threads of 250 rounds must give exactly 1'000 of each verdict; a lost update
    // would show as less.
    threads.emplace_back([&] {
      for (int i = 0; i < 250; ++i) {
        (void)g.check(good);
        (void)g.check("Bearer junk");
        (void)g.counters();
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(verdicts(g, "accepted"), 1'000U);
  EXPECT_EQ(verdicts(g, "malformed"), 1'000U);
  // Only a lower bound, since several threads may ask before the first answer is kept.
  EXPECT_GE(g.counters().providerLookups, 1U);
}

} // namespace
} // namespace mossgate::vault
