// Taking an ID token apart: the parts, the claims with their types, and the
// exact text the signature covers. Whether the values are acceptable is the
// gate's business (token_gate_test.cpp).
#include "base64url.h"
#include "identity/token_claims.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace mossgate::vault {
namespace {

// The valid token that the tests start from. A case changes one thing in it, so a refusal can be
// put down to that change.
const nlohmann::json header = {{"alg", "RS256"}, {"kid", "k1"}, {"typ", "JWT"}};
// The half second in exp is deliberate: times are decoded to whole milliseconds, so
// 1'700'003'600.5 s must become 1'700'003'600'500 ms and not lose its fraction.
const nlohmann::json claims = {{"iss", "https://securetoken.google.com/p"},
                               {"aud", "p"},
                               {"sub", "uid-1"},
                               {"iat", 1'700'000'000},
                               {"auth_time", 1'699'999'000},
                               {"exp", 1'700'003'600.5},
                               {"email", "A@example.com"},
                               {"email_verified", false}};

// Nothing here is really signed: the default third part is just Base64url text that decodes to
// "signature", as the first test checks. Decoding needs a well-formed signature, not a matching
// one.
std::string compact(const nlohmann::json& head, const nlohmann::json& body,
                    const std::string& signature = "c2lnbmF0dXJl") {
  return base64Url(head.dump()) + "." + base64Url(body.dump()) + "." + signature;
}

// Takes the object by value, so the shared header and claims stay unchanged for the next case;
// without() does the same.
nlohmann::json with(nlohmann::json object, const std::string& name, const nlohmann::json& value) {
  object[name] = value;
  return object;
}

nlohmann::json without(nlohmann::json object, const std::string& name) {
  object.erase(name);
  return object;
}

TEST(TokenClaims, ReadsEveryClaimAndTheSignedText) {
  const std::string token = compact(header, claims);
  const auto decoded = decodeToken(token);
  ASSERT_TRUE(decoded) << decoded.error().message;
  const TokenClaims& c = decoded.value().claims;
  EXPECT_EQ(c.algorithm, "RS256");
  EXPECT_EQ(c.keyId, "k1");
  EXPECT_EQ(c.issuer, "https://securetoken.google.com/p");
  EXPECT_EQ(c.audience, "p");
  EXPECT_EQ(c.subject, "uid-1");
  EXPECT_EQ(c.issuedAtMs, 1'700'000'000'000);
  EXPECT_EQ(c.authTimeMs, 1'699'999'000'000);
  EXPECT_EQ(c.expiresAtMs, 1'700'003'600'500);
  EXPECT_EQ(c.email, "A@example.com");
  EXPECT_EQ(c.emailVerified, false);
  // The signature covers the encoded text up to the last dot. Dumping the JSON again could give
  // other bytes, so the original slice has to be kept.
  EXPECT_EQ(decoded.value().signedPart, token.substr(0, token.rfind('.')));
  EXPECT_EQ(decoded.value().signature, "signature");

  // What an unsigned token of the emulator, without kid or address, gives.
  const auto bare = decodeToken(
      compact({{"alg", "none"}}, without(without(claims, "email"), "email_verified"), ""));
  // Absent fields differ by type: a missing kid reads as an empty string, while a missing email or
  // email_verified is nullopt. That keeps "not stated" apart from the explicit false checked
  // above.
  ASSERT_TRUE(bare) << bare.error().message;
  EXPECT_EQ(bare.value().claims.keyId, "");
  EXPECT_EQ(bare.value().claims.email, std::nullopt);
  EXPECT_EQ(bare.value().claims.emailVerified, std::nullopt);
  EXPECT_EQ(bare.value().signature, "");
}

TEST(TokenClaims, RefusesWhatIsNoTokenAndClaimsOfTheWrongType) {
  const std::string body = base64Url(claims.dump());
  const std::string head = base64Url(header.dump());
  struct Case {
    const char* name;
    std::string token;
  };
  // Five Base64url characters cannot be a whole number of bytes: four give three bytes, and the
  // one left over holds just 6 bits. The 1e300 times are valid JSON numbers, but in milliseconds
  // they are far outside a 64-bit integer, so they must be refused before any conversion.
  const std::vector<Case> cases = {
      {"nothing", ""},
      {"one part", head},
      {"two parts", head + "." + body},
      {"four parts", head + "." + body + ".c2ln.c2ln"},
      {"a header that is not Base64url", "e+J." + body + ".c2ln"},
      {"a payload with padding inside",
       head + "." + body.substr(0, 4) + "=" + body.substr(4) + ".c2ln"},
      {"a signature that is not Base64url", head + "." + body + ".c2l*"},
      {"a signature of an impossible length", head + "." + body + ".c2lnb"},
      {"a header that is not JSON", base64Url("alg") + "." + body + ".c2ln"},
      {"a payload that is an array", head + "." + base64Url("[1]") + ".c2ln"},
      {"no alg", compact(without(header, "alg"), claims)},
      {"alg a number", compact(with(header, "alg", 256), claims)},
      {"kid a number", compact(with(header, "kid", 1), claims)},
      {"aud a list", compact(header, with(claims, "aud", {"p"}))},
      {"no iss", compact(header, without(claims, "iss"))},
      {"sub a number", compact(header, with(claims, "sub", 12))},
      {"no sub", compact(header, without(claims, "sub"))},
      {"exp text", compact(header, with(claims, "exp", "1700003600"))},
      {"no iat", compact(header, without(claims, "iat"))},
      {"auth_time null", compact(header, with(claims, "auth_time", nullptr))},
      {"no auth_time", compact(header, without(claims, "auth_time"))},
      {"an expiry no clock reaches", compact(header, with(claims, "exp", 1e300))},
      {"an issue time before all clocks", compact(header, with(claims, "iat", -1e300))},
      {"email a number", compact(header, with(claims, "email", 5))},
      {"email_verified text", compact(header, with(claims, "email_verified", "true"))},
  };
  // EXPECT rather than ASSERT, so one accepted case does not hide the others; the name tells which
  // it was.
  for (const auto& c : cases)
    EXPECT_FALSE(decodeToken(c.token)) << c.name;
}

} // namespace
} // namespace mossgate::vault
