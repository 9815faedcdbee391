// Bearer tokens come straight from any client. Reading their claims must never
// throw or crash, and whatever it accepts must survive being written back as a
// token and read again: the claims it hands the gate are the token's own.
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
using mossgate::vault::readTokenClaims;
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

/** The claims written as an unsigned token, the way the emulator issues them. */
std::string tokenFor(const TokenClaims& claims) {
  const nlohmann::json header = {{"alg", claims.algorithm}, {"typ", "JWT"}};
  const nlohmann::json payload = {{"aud", claims.audience},
                                  {"sub", claims.subject},
                                  {"exp", static_cast<double>(claims.expiresAtMs) / 1000.0}};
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
    auto read = readTokenClaims(token);
    accepted = read.ok();
    if (accepted)
      claims = std::move(read).value();
    else
      require(!read.error().message.empty(), "a refused token comes with a reason");
  } catch (const std::exception& thrown) {
    std::fprintf(stderr, "readTokenClaims threw: %s\n", thrown.what());
    std::abort();
  }
  if (!accepted)
    return;

  require(std::count(token.begin(), token.end(), '.') >= 2, "an accepted token has three parts");

  std::string again;
  try {
    again = tokenFor(claims);
  } catch (const std::exception& thrown) {
    // The claims came out of a parsed JSON document, so they are valid UTF-8.
    std::fprintf(stderr, "accepted claims cannot be written back as JSON: %s\n", thrown.what());
    std::abort();
  }
  const auto reread = readTokenClaims(again);
  require(reread.ok(), "accepted claims, written back as a token, are accepted again");
  require(reread.value().algorithm == claims.algorithm, "the algorithm survives a round trip");
  require(reread.value().audience == claims.audience, "the audience survives a round trip");
  require(reread.value().subject == claims.subject, "the subject survives a round trip");
  require(withinAMillisecond(reread.value().expiresAtMs, claims.expiresAtMs),
          "the expiry survives a round trip to the millisecond");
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
