// The provider's certificate document and how long its answer may be kept.
#include "identity/certificate_set.h"
#include "test_signer.h"

#include <gtest/gtest.h>

namespace mossgate::vault {
namespace {

// The key is made on first use and then shared by the tests, since generating an RSA key takes
// time. The second signer is separate, so its key differs.
const TestSigner& first() {
  static const TestSigner signer = TestSigner::rsa();
  return signer;
}
const TestSigner& second() {
  static const TestSigner signer = TestSigner::rsa();
  return signer;
}

TEST(CertificateSet, ReadsEveryUsableCertificateByItsKeyId) {
  const auto set = readCertificateSet(certificateDocument({{"k1", &first()}, {"k2", &second()}}));
  ASSERT_TRUE(set) << set.error().message;
  ASSERT_EQ(set.value().size(), 2U);
  EXPECT_TRUE(set.value().contains("k1"));
  EXPECT_TRUE(set.value().contains("k2"));
}

TEST(CertificateSet, LeavesOutWhatIsNoRsaCertificateAndRefusesADocumentWithoutOne) {
  const std::string good = first().certificatePem();
  struct Case {
    const char* name;
    std::string json;
    // Bad entries are dropped one by one; the document as a whole is refused only when no usable
    // certificate is left.
    std::vector<std::string> keyIds; // empty: the document is refused
  };
  const std::vector<Case> cases = {
      {"an EC certificate beside an RSA one",
       nlohmann::json{{"ec", TestSigner::ec().certificatePem()}, {"rsa", good}}.dump(),
       {"rsa"}},
      {"entries that are not text",
       nlohmann::json{{"n", 1}, {"a", {good}}, {"rsa", good}}.dump(),
       {"rsa"}},
      {"an empty key id", nlohmann::json{{"", good}, {"rsa", good}}.dump(), {"rsa"}},
      {"prose for a certificate", nlohmann::json{{"k", "hello"}, {"rsa", good}}.dump(), {"rsa"}},
      {"an empty object", "{}", {}},
      {"only unusable entries", nlohmann::json{{"k", "hello"}, {"n", nullptr}}.dump(), {}},
      {"an array of certificates", nlohmann::json::array({good}).dump(), {}},
      {"a certificate as the whole document", nlohmann::json(good).dump(), {}},
      {"not JSON", "<html>502 Bad Gateway</html>", {}},
      {"JSON cut short", nlohmann::json{{"rsa", good}}.dump().substr(0, 40), {}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto set = readCertificateSet(c.json);
    // A refused document has no set to look into, so the case ends here.
    if (c.keyIds.empty()) {
      EXPECT_FALSE(set);
      continue;
    }
    ASSERT_TRUE(set) << set.error().message;
    // Each accepted case expects a single key id, so the order in which the set is walked does not
    // matter.
    std::vector<std::string> keyIds;
    for (const auto& [keyId, key] : set.value())
      keyIds.push_back(keyId);
    EXPECT_EQ(keyIds, c.keyIds);
  }
}

TEST(CertificateSet, KeepsAnAnswerForItsMaxAgeUpToADay) {
  // The result is in seconds, and 0 means the answer may not be kept. Anything above a day is cut
  // to 86,400, even a number too long for 64 bits, which must not wrap or count as unreadable. A
  // sign, fraction, unit or missing number gives 0, and so do two max-age values or a no-cache or
  // no-store anywhere in the header. The name has to match whole, so s-maxage and x-max-age do not
  // count.
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      // What Google sends.
      {"public, max-age=19204, must-revalidate, no-transform", 19204},
      {"max-age=60", 60},
      {"MAX-AGE=60", 60},
      {"  max-age = 60 ", 60},
      {"max-age=\"60\"", 60},
      {"private,max-age=0", 0},
      {"max-age=86400", 86400},
      {"max-age=86401", 86400},
      {"max-age=999999999999999999999999", 86400},
      {"", 0},
      {"public", 0},
      {"max-age", 0},
      {"max-age=", 0},
      {"max-age=-5", 0},
      {"max-age=+5", 0},
      {"max-age=5s", 0},
      {"max-age=1.5", 0},
      {"max-age=60, max-age=120", 0},
      {"max-age=60, no-cache", 0},
      {"no-store, max-age=60", 0},
      {"s-maxage=60", 0},
      {"x-max-age=60", 0},
  };
  for (const auto& [header, seconds] : cases)
    EXPECT_EQ(freshSeconds(header), seconds) << '"' << header << '"';
}

} // namespace
} // namespace mossgate::vault
