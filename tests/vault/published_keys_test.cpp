// The provider's keys over time with a pinned clock and a scripted
// certificate address: fetched lazily, kept for the answer's max-age,
// refreshed at most once a minute for key ids we do not hold, and kept
// through failed refreshes.
#include "identity/published_keys.h"
#include "pinned_clock.h"
#include "scripted_certificates.h"
#include "test_signer.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace mossgate::vault {
namespace {

using Problem = PublishedKeys::Problem;

const TestSigner& first() {
  static const TestSigner signer = TestSigner::rsa();
  return signer;
}
const TestSigner& second() {
  static const TestSigner signer = TestSigner::rsa();
  return signer;
}

class PublishedKeysTest : public testing::Test {
protected:
  PinnedClock clock;
  ScriptedCertificates source;
  PublishedKeys keys{source, clock};

  bool holds(const std::string& keyId) { return keys.find(keyId).ok(); }
  Problem problem(const std::string& keyId) { return keys.find(keyId).error(); }
};

TEST_F(PublishedKeysTest, FetchesOnlyWhenFirstAskedAndKeepsTheAnswerForItsMaxAge) {
  source.publish(certificateDocument({{"k1", &first()}}), "public, max-age=600");
  EXPECT_EQ(source.fetches(), 0);
  EXPECT_TRUE(holds("k1"));
  clock.now += 599'999;
  EXPECT_TRUE(holds("k1"));
  EXPECT_EQ(source.fetches(), 1);

  source.publish(certificateDocument({{"k2", &second()}}), "public, max-age=600");
  clock.now += 1;
  EXPECT_TRUE(holds("k2"));
  EXPECT_EQ(problem("k1"), Problem::UnknownKey);
  EXPECT_EQ(source.fetches(), 2);
}

TEST_F(PublishedKeysTest, RefreshesForAnUnknownKeyIdAtMostOnceAMinute) {
  source.publish(certificateDocument({{"k1", &first()}}));
  ASSERT_TRUE(holds("k1"));

  // A key the provider has started to use: the first token that names it brings it in.
  source.publish(certificateDocument({{"k1", &first()}, {"k2", &second()}}));
  clock.now += 1'000;
  EXPECT_TRUE(holds("k2"));
  EXPECT_EQ(source.fetches(), 2);

  // Made-up key ids: no refresh for a minute after that one, however many there are.
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(problem("made-up-" + std::to_string(i)), Problem::UnknownKey);
  clock.now += 59'999;
  EXPECT_EQ(problem("made-up"), Problem::UnknownKey);
  EXPECT_EQ(source.fetches(), 2);
  clock.now += 1;
  EXPECT_EQ(problem("made-up"), Problem::UnknownKey);
  EXPECT_EQ(source.fetches(), 3);
  EXPECT_TRUE(holds("k1"));
}

TEST_F(PublishedKeysTest, AFailedRefreshKeepsTheKeysHeldAndRetriesAMinuteLater) {
  source.publish(certificateDocument({{"k1", &first()}}), "max-age=60");
  ASSERT_TRUE(holds("k1"));
  for (const bool down : {true, false}) {
    SCOPED_TRACE(down ? "the address is down" : "it answers a document without keys");
    if (down)
      source.goDown();
    else
      source.publish("{}");
    const int before = source.fetches();
    clock.now += 60'000;
    EXPECT_TRUE(holds("k1")) << "past its max-age, the last good set still holds";
    // A key not held may be new: nobody is refused for what could not be fetched.
    EXPECT_EQ(problem("k2"), Problem::Unavailable);
    EXPECT_EQ(source.fetches(), before + 1);
    clock.now += 59'999;
    EXPECT_TRUE(holds("k1"));
    EXPECT_EQ(source.fetches(), before + 1);
  }
  source.publish(certificateDocument({{"k2", &second()}}));
  clock.now += 1;
  EXPECT_TRUE(holds("k2"));
  EXPECT_EQ(problem("k1"), Problem::UnknownKey);
  EXPECT_EQ(keys.counts().fetches, static_cast<std::uint64_t>(source.fetches()));
  EXPECT_EQ(keys.counts().failedFetches, 2U);
}

TEST_F(PublishedKeysTest, WithoutAnyKeysIsUnavailableAndTriesAgainWithinASecond) {
  source.goDown();
  EXPECT_EQ(problem("k1"), Problem::Unavailable);
  EXPECT_EQ(problem("k1"), Problem::Unavailable);
  EXPECT_EQ(source.fetches(), 1);
  source.publish(certificateDocument({{"k1", &first()}}));
  clock.now += 999;
  EXPECT_EQ(problem("k1"), Problem::Unavailable);
  clock.now += 1;
  EXPECT_TRUE(holds("k1"));
  EXPECT_EQ(source.fetches(), 2);
}

TEST_F(PublishedKeysTest, KeepsAnAnswerWithoutMaxAgeForAMinute) {
  source.publish(certificateDocument({{"k1", &first()}}), "no-cache");
  ASSERT_TRUE(holds("k1"));
  clock.now += 59'999;
  ASSERT_TRUE(holds("k1"));
  EXPECT_EQ(source.fetches(), 1);
  clock.now += 1;
  ASSERT_TRUE(holds("k1"));
  EXPECT_EQ(source.fetches(), 2);
}

TEST_F(PublishedKeysTest, ASlowRefreshHoldsUpOnlyTheKeysItMayBring) {
  source.publish(certificateDocument({{"k1", &first()}}), "max-age=60");
  ASSERT_TRUE(holds("k1"));
  clock.now += 60'000;
  source.hold();
  std::thread refreshing([&] { EXPECT_TRUE(holds("k1")); });
  source.awaitFetches(2);
  // A held key is answered while the refresh is under way…
  auto answered = std::async(std::launch::async, [&] { return holds("k1"); });
  EXPECT_EQ(answered.wait_for(std::chrono::seconds(2)), std::future_status::ready);
  // …and a key it may bring waits for it, rather than being refused.
  source.publish(certificateDocument({{"k1", &first()}, {"k2", &second()}}));
  std::thread waiting([&] { EXPECT_TRUE(holds("k2")); });
  source.release();
  EXPECT_TRUE(answered.get());
  refreshing.join();
  waiting.join();
  EXPECT_EQ(source.fetches(), 2);
}

TEST_F(PublishedKeysTest, ChecksWaitingForOneFetchShareIt) {
  source.publish(certificateDocument({{"k1", &first()}}));
  std::vector<std::thread> threads;
  std::atomic<int> found{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] { found += holds("k1") ? 1 : 0; });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(found, 8);
  EXPECT_EQ(source.fetches(), 1);
}

} // namespace
} // namespace mossgate::vault
