#include "crypto/sealed_box.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace mossgate::vault {
namespace {

/** Deterministic bytes, so that nonces are known in the test. */
class CountingRandom final : public RandomSource {
public:
  Bytes bytes(std::size_t count) override {
    Bytes out(count);
    for (auto& b : out)
      b = next_++;
    return out;
  }

private:
  std::uint8_t next_ = 1;
};

class SealedBoxTest : public testing::Test {
protected:
  CountingRandom random;
  SealedBox box{Bytes(SealedBox::keySize, 7), random};
};

TEST_F(SealedBoxTest, OpensWhatItSealed) {
  for (const std::string& text :
       {std::string(), std::string("JBSWY3DPEHPK3PXP"), std::string(5000, 'x')}) {
    const Bytes sealed = box.seal(text, "setup-key:1");
    EXPECT_EQ(sealed.size(), text.size() + SealedBox::nonceSize + SealedBox::tagSize);
    const auto opened = box.open(sealed, "setup-key:1");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.value(), text);
  }
}

TEST_F(SealedBoxTest, UsesAFreshNonceAndHidesThePlaintext) {
  const Bytes first = box.seal("JBSWY3DPEHPK3PXP", "id");
  const Bytes second = box.seal("JBSWY3DPEHPK3PXP", "id");
  EXPECT_NE(first, second);
  const std::string asText(first.begin(), first.end());
  EXPECT_EQ(asText.find("JBSWY3DP"), std::string::npos);
}

TEST_F(SealedBoxTest, DetectsEveryChangedByte) {
  const Bytes sealed = box.seal("hunter2", "credentials:9");
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    Bytes tampered = sealed;
    tampered[i] ^= 0x01U;
    EXPECT_FALSE(box.open(tampered, "credentials:9")) << "byte " << i;
  }
  EXPECT_FALSE(box.open(Bytes(sealed.begin(), sealed.end() - 1), "credentials:9"));
  EXPECT_FALSE(box.open(Bytes(5, 0), "credentials:9"));
}

TEST_F(SealedBoxTest, RefusesAValueMovedToAnotherRecordOrKey) {
  const Bytes sealed = box.seal("hunter2", "credentials:9");
  EXPECT_FALSE(box.open(sealed, "credentials:10"));
  EXPECT_FALSE(box.open(sealed, "setup-key:9"));
  const SealedBox other(Bytes(SealedBox::keySize, 8), random);
  EXPECT_FALSE(other.open(sealed, "credentials:9"));
}

} // namespace
} // namespace mossgate::vault
