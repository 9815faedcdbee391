#include "totp/totp.h"

#include <gtest/gtest.h>
#include <string>

namespace mossgate::vault {
namespace {

// RFC 6238, Appendix B: the SHA-1 rows, key "12345678901234567890".
struct Vector {
  std::int64_t unixSeconds;
  const char* eightDigits;
};

class Rfc6238 : public testing::TestWithParam<Vector> {};

TEST_P(Rfc6238, MatchesThePublishedSha1Codes) {
  const std::string ascii = "12345678901234567890";
  const Bytes key(ascii.begin(), ascii.end());
  const auto [seconds, expected] = GetParam();
  EXPECT_EQ(hotp(key, static_cast<std::uint64_t>(seconds / 30), 8), expected);

  // The service's six-digit code is the last six digits of the same value,
  // and it expires at the end of its 30-second window.
  const TotpCode code = totpAt(key, seconds * 1000 + 999);
  EXPECT_EQ(code.code, std::string(expected).substr(2));
  EXPECT_EQ(code.expiresAt, (seconds / 30 + 1) * 30'000);
}

INSTANTIATE_TEST_SUITE_P(AppendixB, Rfc6238,
                         testing::Values(Vector{59, "94287082"}, Vector{1111111109, "07081804"},
                                         Vector{1111111111, "14050471"},
                                         Vector{1234567890, "89005924"},
                                         Vector{2000000000, "69279037"},
                                         Vector{20000000000, "65353130"}));

TEST(Totp, WindowBoundariesChangeTheCodeAndTheExpiry) {
  const Bytes key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(totpAt(key, 29'999).expiresAt, 30'000);
  EXPECT_EQ(totpAt(key, 30'000).expiresAt, 60'000);
  EXPECT_EQ(totpAt(key, 0).code, totpAt(key, 29'999).code);
  EXPECT_EQ(totpAt(key, 30'000).code.size(), 6U);
  // The next code is the following window's, from anywhere in the current one.
  EXPECT_EQ(totpAt(key, 0).nextCode, totpAt(key, 30'000).code);
  EXPECT_EQ(totpAt(key, 29'999).nextCode, totpAt(key, 30'000).code);
  EXPECT_EQ(totpAt(key, 30'000).nextCode, totpAt(key, 60'000).code);
}

// Codes of different keys computed one after another on the same thread, the
// way a list is answered: each depends on its own key alone, the empty key too.
TEST(Totp, EachCodeUsesOnlyItsOwnKey) {
  const std::string ascii = "12345678901234567890";
  const Bytes rfcKey(ascii.begin(), ascii.end());
  const Bytes shortKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const Bytes emptyKey;
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(hotp(rfcKey, 1, 6), "287082");
    EXPECT_EQ(hotp(emptyKey, 1, 6), "812658");
    EXPECT_EQ(hotp(shortKey, 1, 6), "031563");
  }
}

} // namespace
} // namespace mossgate::vault
