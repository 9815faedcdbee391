// Bearer tokens come straight from any client. Taking them apart must never
// throw or crash, and whatever is accepted must survive being written back as
// a token and read again: the claims handed to the gate are the token's own.
#include "fuzz_check.h"
#include "identity/token_claims.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace {

using mossgate::fuzz::require;
using mossgate::vault::decodeToken;
using mossgate::vault::TokenClaims;

std::string base64Url(std::string_view bytes) {
  static constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  unsigned buffer = 0;
  unsigned bits = 0;
  for (const char c : bytes) {
    buffer = (buffer << 8U) | static_cast<unsigned char>(c);
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += alphabet[(buffer >> bits) & 0x3FU];
    }
  }
  if (bits > 0)
    out += alphabet[(buffer << (6 - bits)) & 0x3FU];
  return out;
}

double seconds(std::int64_t ms) {
  return static_cast<double>(ms) / 1000.0;
}

/** The claims written as an unsigned token, the way the emulator issues them. */
std::string tokenFor(const TokenClaims& claims) {
  nlohmann::json header = {{"alg", claims.algorithm}, {"typ", "JWT"}};
  if (!claims.keyId.empty())
    header["kid"] = claims.keyId;
  nlohmann::json payload = {{"aud", claims.audience},
                            {"iss", claims.issuer},
                            {"sub", claims.subject},
                            {"exp", seconds(claims.expiresAtMs)},
                            {"iat", seconds(claims.issuedAtMs)},
                            {"auth_time", seconds(claims.authTimeMs)}};
  if (claims.email)
    payload["email"] = *claims.email;
  if (claims.emailVerified)
    payload["email_verified"] = *claims.emailVerified;
  return base64Url(header.dump()) + "." + base64Url(payload.dump()) + ".";
}

/** Whether two instants lie at most a millisecond apart (without overflowing). */
bool withinAMillisecond(std::int64_t a, std::int64_t b) {
  const auto high = static_cast<std::uint64_t>(std::max(a, b));
  const auto low = static_cast<std::uint64_t>(std::min(a, b));
  return high - low <= 1;
}

void checkToken(std::string_view token) {
  bool accepted = false;
  TokenClaims claims;
  try {
    auto read = decodeToken(token);
    accepted = read.ok();
    if (accepted)
      claims = std::move(read).value().claims;
    else
      require(!read.error().message.empty(), "a refused token comes with a reason");
  } catch (const std::exception& thrown) {
    std::fprintf(stderr, "decodeToken threw: %s\n", thrown.what());
    std::abort();
  }
  if (!accepted)
    return;

  require(std::count(token.begin(), token.end(), '.') == 2, "an accepted token has three parts");

  std::string again;
  try {
    again = tokenFor(claims);
  } catch (const std::exception& thrown) {
    // The claims came out of a parsed JSON document, so they are valid UTF-8.
    std::fprintf(stderr, "accepted claims cannot be written back as JSON: %s\n", thrown.what());
    std::abort();
  }
  const auto reread = decodeToken(again);
  require(reread.ok(), "accepted claims, written back as a token, are accepted again");
  const TokenClaims& back = reread.value().claims;
  require(back.algorithm == claims.algorithm, "the algorithm survives a round trip");
  require(back.keyId == claims.keyId, "the key id survives a round trip");
  require(back.audience == claims.audience, "the audience survives a round trip");
  require(back.issuer == claims.issuer, "the issuer survives a round trip");
  require(back.subject == claims.subject, "the subject survives a round trip");
  require(back.email == claims.email, "the address survives a round trip");
  require(back.emailVerified == claims.emailVerified, "its verification survives a round trip");
  require(withinAMillisecond(back.expiresAtMs, claims.expiresAtMs) &&
              withinAMillisecond(back.issuedAtMs, claims.issuedAtMs) &&
              withinAMillisecond(back.authTimeMs, claims.authTimeMs),
          "the times survive a round trip to the millisecond");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The input as a whole token, and as the payload of an unsigned one: behind
  // the Base64url layer, the fuzzer's mutations of the JSON reach the claims.
  checkToken(input);
  checkToken(base64Url(R"({"alg":"none","typ":"JWT"})") + "." + base64Url(input) + ".");
  return 0;
}
