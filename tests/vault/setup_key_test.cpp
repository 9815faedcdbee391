/*
 * Runs normalizeSetupKey over a table of written keys and compares the outcome with one expected
 * string, either the normalised key or the full refusal message. The messages are repeated here
 * word for word, so a change of wording has to be made on both sides.
 */
#include "totp/setup_key.h"

#include <gtest/gtest.h>
#include <string>

namespace mossgate::vault {
namespace {

constexpr const char* letters = "Use a valid Base32 setup key (letters A–Z and digits 2–7).";
constexpr const char* length = "Use a valid Base32 setup key between 16 and 128 characters.";
constexpr const char* bits = "The setup key has invalid Base32 padding bits. Check the full key.";
constexpr const char* padding = "The setup key has invalid Base32 padding.";

struct Case {
  std::string written;
  std::string expected; // the normalised key, or the refusal message
};

class SetupKey : public testing::TestWithParam<Case> {};

TEST_P(SetupKey, NormalisesOrRefusesWithTheUsersMessage) {
  const auto& [written, expected] = GetParam();
  const auto result = normalizeSetupKey(written);
  // One comparison serves both outcomes: a refusal message contains spaces, so it cannot pass for
  // a normalised key.
  EXPECT_EQ(result ? result.value() : result.error().message, expected) << written;
}

// Holds 25 letters; the cases add the 26th. 26 letters carry 130 bits, which is 16 bytes and 2
// bits over, and those must be zero: A counts as 0 and passes, B as 1 and is refused.
const std::string a26 = std::string(25, 'A');

// Lengths of 17, 19 and 22 leave 1, 3 or 6 letters after the groups of eight, which no whole
// number of bytes produces.
INSTANTIATE_TEST_SUITE_P(
    Table, SetupKey,
    testing::Values(
        Case{"", "Enter a Base32 authenticator setup key."},
        Case{"jbsw y3dp-ehpk\t3pxp", "JBSWY3DPEHPK3PXP"},
        Case{" \u00A0JBSWY3DPEHPK3PXP\u3000", "JBSWY3DPEHPK3PXP"},
        // Full case mapping: sharp s becomes SS, dotless i becomes I.
        Case{"\u00DFAAAAAAAAAAAAAA", "SSAAAAAAAAAAAAAA"},
        Case{"\u0131AAAAAAAAAAAAAAA", "IAAAAAAAAAAAAAAA"}, Case{"   ", letters},
        Case{"JBSWY3DPEHPK3PX0", letters}, Case{"JBSWY3DPEHPK3PX1", letters},
        Case{"JBSWY3DPEHPK3PX8", letters}, Case{"JBSWY3DP\u2013EHPK3PXP", letters},
        Case{"JBSWY3DP=EHPK3PXP", letters}, Case{std::string(16, 'A') + "=======", letters},
        Case{std::string(15, 'A'), length}, Case{std::string(129, 'A'), length},
        Case{std::string(17, 'A'), length}, Case{std::string(19, 'A'), length},
        Case{std::string(22, 'A'), length}, Case{std::string(18, 'A'), std::string(18, 'A')},
        Case{std::string(20, 'A'), std::string(20, 'A')},
        Case{std::string(21, 'A'), std::string(21, 'A')},
        Case{std::string(23, 'A'), std::string(23, 'A')},
        Case{std::string(128, 'A'), std::string(128, 'A')}, Case{a26 + "B", bits},
        Case{a26 + "A", a26 + "A"}, Case{a26 + "A======", a26 + "A"}, Case{a26 + "A====", padding},
        Case{std::string(16, 'A') + "=", padding}, Case{std::string(16, 'A') + "======", padding}));

} // namespace
} // namespace mossgate::vault
