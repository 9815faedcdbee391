/*
 * Seals and reopens values under a fixed key, and checks the bytes written in front of them. The
 * fixture gives its box a counting random source, so a run repeats exactly. Tests seal under a
 * label and open with the same label, or with a wrong label, changed bytes or another key, which
 * must be refused. Values in the older layout are kept as hex, because seal now writes the header.
 */
#include "crypto/sealed_box.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace mossgate::vault {
namespace {

/** Deterministic bytes, so that nonces are known in the test. */
class CountingRandom final : public RandomSource {
public:
  // The counter runs on between calls rather than restarting, so one box draws different bytes for
  // its next seal. After 255 it wraps to 0.
  Bytes bytes(std::size_t count) override {
    Bytes out(count);
    for (auto& b : out)
      b = next_++;
    return out;
  }

private:
  std::uint8_t next_ = 1;
};

Bytes fromHex(std::string_view hex) {
  Bytes out;
  // Comparing i + 1 avoids size() - 1, which would wrap round on an empty text. A last odd digit
  // is ignored.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

class SealedBoxTest : public testing::Test {
protected:
  CountingRandom random;
  // Members are initialised in declaration order, so random has to stay above the box that is
  // built from it.
  SealedBox box{Bytes(SealedBox::keySize, 7), random};
};

TEST_F(SealedBoxTest, OpensWhatItSealed) {
  for (const std::string& text :
       {std::string(), std::string("JBSWY3DPEHPK3PXP"), std::string(5000, 'x')}) {
    const Bytes sealed = box.seal(text, "setup-key:1");
    // The ciphertext is exactly as long as the text, so an empty text still gives header, nonce
    // and tag.
    EXPECT_EQ(sealed.size(),
              SealedBox::headerSize + SealedBox::nonceSize + text.size() + SealedBox::tagSize);
    const auto opened = box.open(sealed, "setup-key:1");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.value(), text);
  }
}

TEST_F(SealedBoxTest, NamesTheFormatAndTheKeyInFront) {
  const Bytes check = keyCheckValue(Bytes(SealedBox::keySize, 7));
  // HMAC-SHA256 of the fixed label under the key, as recorded in the database.
  EXPECT_EQ(check, fromHex("bc6b7f7477b94eb37fbc51431657597b88e9afe9a2f64a9cc92e8dacf1da707e"));
  const Bytes sealed = box.seal("JBSWY3DPEHPK3PXP", "setup-key:1");
  EXPECT_EQ(sealed[0], SealedBox::formatVersion);
  // Skips the version byte. Vector equality also compares lengths, so this holds only while
  // headerSize is 1 + keyIdSize.
  EXPECT_EQ(Bytes(sealed.begin() + 1, sealed.begin() + SealedBox::headerSize),
            Bytes(check.begin(), check.begin() + SealedBox::keyIdSize));
  const SealedBox other(Bytes(SealedBox::keySize, 8), random);
  EXPECT_NE(other.keyId(), box.keyId());
}

// Written by the sealing code from before the header (nonce || ciphertext ||
// tag) under the key of 32 bytes of 7, for "JBSWY3DPEHPK3PXP" and "setup-key:1".
TEST_F(SealedBoxTest, OpensValuesSealedBeforeTheHeaderExisted) {
  const struct {
    const char* name;
    const char* hex;
  } cases[] = {
      {"any nonce",
       "101112131415161718191a1b8651b90075af357b5f1440099bef46302ac1c318f538de4170fdab3b494015e0"},
      // A nonce that happens to start like a header naming this very key.
      {"nonce that looks like a header",
       "01bc6b7f7425262728292a2b8ab7b182857e50c3af6f0c5bd0abab9aa41fe3779f62960365e0ed5bac168526"},
  };
  for (const auto& c : cases) {
    const Bytes legacy = fromHex(c.hex);
    const auto opened = box.open(legacy, "setup-key:1");
    ASSERT_TRUE(opened) << c.name;
    EXPECT_EQ(opened.value(), "JBSWY3DPEHPK3PXP") << c.name;
    EXPECT_FALSE(box.open(legacy, "setup-key:2")) << c.name;
    Bytes tampered = legacy;
    tampered[20] ^= 0x01U;
    EXPECT_FALSE(box.open(tampered, "setup-key:1")) << c.name;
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
  // Losing the last byte must be refused, and so must five bytes, too few to hold a nonce and a
  // tag.
  EXPECT_FALSE(box.open(Bytes(sealed.begin(), sealed.end() - 1), "credentials:9"));
  EXPECT_FALSE(box.open(Bytes(5, 0), "credentials:9"));
}

TEST_F(SealedBoxTest, RefusesAValueMovedToAnotherRecordOrKey) {
  const Bytes sealed = box.seal("hunter2", "credentials:9");
  EXPECT_FALSE(box.open(sealed, "credentials:10"));
  EXPECT_FALSE(box.open(sealed, "setup-key:9"));
  const SealedBox other(Bytes(SealedBox::keySize, 8), random);
  const auto opened = other.open(sealed, "credentials:9");
  ASSERT_FALSE(opened);
  // Checking the message as well as the refusal keeps a wrong key recognisable to whoever reads
  // the error.
  EXPECT_NE(opened.error().message.find("another key"), std::string::npos);
}

} // namespace
} // namespace mossgate::vault
