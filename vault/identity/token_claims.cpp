#include "identity/token_claims.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace mossgate::vault {
namespace {

constexpr double maxExpirySeconds = 1e12;

std::optional<std::string> decodeBase64Url(std::string_view text) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (const char c : text) {
    unsigned value = 0;
    if (c >= 'A' && c <= 'Z')
      value = static_cast<unsigned>(c - 'A');
    else if (c >= 'a' && c <= 'z')
      value = static_cast<unsigned>(c - 'a' + 26);
    else if (c >= '0' && c <= '9')
      value = static_cast<unsigned>(c - '0' + 52);
    else if (c == '-')
      value = 62;
    else if (c == '_')
      value = 63;
    else if (c == '=')
      break;
    else
      return std::nullopt;
    buffer = ((buffer << 6U) | value) & 0xFFFFFFU;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> static_cast<unsigned>(bits)) & 0xFFU);
    }
  }
  return out;
}

std::optional<nlohmann::json> decodePart(std::string_view part) {
  const auto text = decodeBase64Url(part);
  if (!text)
    return std::nullopt;
  auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object())
    return std::nullopt;
  return json;
}

} // namespace

Result<TokenClaims> readTokenClaims(std::string_view token) {
  const auto firstDot = token.find('.');
  const auto secondDot =
      firstDot == std::string_view::npos ? firstDot : token.find('.', firstDot + 1);
  if (secondDot == std::string_view::npos)
    return fail("not a JWT");
  const auto header = decodePart(token.substr(0, firstDot));
  const auto payload = decodePart(token.substr(firstDot + 1, secondDot - firstDot - 1));
  if (!header || !payload)
    return fail("not a JWT");

  TokenClaims claims;
  const auto alg = header->find("alg");
  const auto aud = payload->find("aud");
  const auto sub = payload->find("sub");
  const auto exp = payload->find("exp");
  if (alg == header->end() || !alg->is_string() || aud == payload->end() || !aud->is_string() ||
      sub == payload->end() || !sub->is_string() || exp == payload->end() || !exp->is_number()) {
    return fail("missing claims");
  }
  claims.algorithm = alg->get<std::string>();
  claims.audience = aud->get<std::string>();
  claims.subject = sub->get<std::string>();
  // Beyond about ten thousand years the milliseconds would not fit, and no real token says so.
  const double expiresAt = exp->get<double>();
  if (!(expiresAt > -maxExpirySeconds && expiresAt < maxExpirySeconds))
    return fail("expiry out of range");
  claims.expiresAtMs = static_cast<std::int64_t>(expiresAt * 1000.0);
  return claims;
}

} // namespace mossgate::vault
