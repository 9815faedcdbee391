// FIPS 180-4 example vectors (NIST's "abc", the empty string, and the two-block message).
#include "crypto/sha256.h"

#include <gtest/gtest.h>
#include <string>

namespace mossgate::vault {
namespace {

// Writes the high four bits first and keeps leading zeros, so the byte 0x01 becomes "01" and a
// digest has 64 digits.
std::string hex(const Bytes& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (const auto byte : bytes) {
    text += digits[byte >> 4U];
    text += digits[byte & 0xFU];
  }
  return text;
}

TEST(Sha256Test, MatchesTheStandardsExamples) {
  EXPECT_EQ(hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // These 56 bytes need 9 more for the end mark and length, 65 in all, which overflows one 64-byte
  // block.
  EXPECT_EQ(hex(sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

} // namespace
} // namespace mossgate::vault
