// RS256 against keys and certificates made in the test: only the key's own
// signature of exactly the signed text verifies; certificates of other kinds
// of keys, and text that is no certificate, give no key.
#include "identity/rs256.h"
#include "test_signer.h"

#include <gtest/gtest.h>
#include <openssl/err.h>

namespace mossgate::vault {
namespace {

const TestSigner& provider() {
  static const TestSigner signer = TestSigner::rsa();
  return signer;
}
const TestSigner& stranger() {
  static const TestSigner signer = TestSigner::rsa();
  return signer;
}

PublicKey keyOf(const TestSigner& signer) {
  return std::move(publicKeyOfCertificate(signer.certificatePem())).value();
}

TEST(Rs256, VerifiesOnlyTheKeysSignatureOfTheSignedText) {
  const PublicKey key = keyOf(provider());
  const std::string text = "eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJ1aWQtMSJ9";
  const std::string good = provider().sign(text);
  ASSERT_TRUE(verifyRs256(key, text, good));

  std::string flipped = good;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x01);
  struct Case {
    const char* name;
    std::string text;
    std::string signature;
  };
  const std::vector<Case> cases = {
      {"another text", text + "x", good},
      {"a text cut short", text.substr(0, text.size() - 1), good},
      {"one bit of the signature flipped", text, flipped},
      {"another key's signature", text, stranger().sign(text)},
      {"a signature one byte short", text, good.substr(1)},
      {"a signature one byte long", text, good + '\0'},
      {"a leading zero byte added", text, std::string(1, '\0') + good},
      {"no signature", text, ""},
      {"all zeros", text, std::string(good.size(), '\0')},
      {"all ones", text, std::string(good.size(), '\xFF')},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(verifyRs256(key, c.text, c.signature)) << c.name;
  // Refusals leave nothing in OpenSSL's error queue for the next TLS call on this thread.
  EXPECT_EQ(ERR_peek_error(), 0UL);
}

TEST(Rs256, TakesTheRsaKeyOfACertificateAndNothingElse) {
  EXPECT_TRUE(publicKeyOfCertificate(provider().certificatePem()));
  const std::string pem = provider().certificatePem();
  const std::string body = pem.substr(pem.find('\n') + 1, 64);
  struct Case {
    const char* name;
    std::string pem;
  };
  const std::vector<Case> cases = {
      {"nothing", ""},
      {"prose", "not a certificate"},
      {"a certificate cut short", pem.substr(0, pem.size() / 2)},
      {"a PEM of another kind",
       "-----BEGIN PUBLIC KEY-----\n" + body + "\n-----END PUBLIC KEY-----\n"},
      {"an EC certificate", TestSigner::ec().certificatePem()},
      {"an RSA-1024 certificate", TestSigner::rsa(1024).certificatePem()},
      {"a huge text", std::string(100'000, 'A')},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(publicKeyOfCertificate(c.pem)) << c.name;
  EXPECT_EQ(ERR_peek_error(), 0UL);
}

} // namespace
} // namespace mossgate::vault
