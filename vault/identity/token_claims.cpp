#include "identity/token_claims.h"

#include "core/base64url.h"

#include <nlohmann/json.hpp>

namespace mossgate::vault {
namespace {

// Beyond about ten thousand years the milliseconds would not fit, and no real token says so.
constexpr double maxSeconds = 1e12;

std::optional<nlohmann::json> decodePart(std::string_view part) {
  const auto text = decodeBase64Url(part);
  if (!text)
    return std::nullopt;
  auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object())
    return std::nullopt;
  return json;
}

/** Reads the claims of one JSON object, each with the type it must have. */
class Fields {
public:
  explicit Fields(const nlohmann::json& object) : object_(object) {}

  void string(const char* name, std::string& out) {
    const auto found = object_.find(name);
    if (found == object_.end() || !found->is_string())
      return fail();
    out = found->get<std::string>();
  }
  /** A string that may be left out (or null); of another type it is an error. */
  void optionalString(const char* name, std::optional<std::string>& out) {
    const auto found = object_.find(name);
    if (found == object_.end() || found->is_null())
      return;
    if (!found->is_string())
      return fail();
    out = found->get<std::string>();
  }
  void optionalBoolean(const char* name, std::optional<bool>& out) {
    const auto found = object_.find(name);
    if (found == object_.end() || found->is_null())
      return;
    if (!found->is_boolean())
      return fail();
    out = found->get<bool>();
  }
  /** A NumericDate (seconds since the epoch, RFC 7519 §2) in milliseconds. */
  void time(const char* name, std::int64_t& outMs) {
    const auto found = object_.find(name);
    if (found == object_.end() || !found->is_number())
      return fail();
    const double seconds = found->get<double>();
    if (!(seconds > -maxSeconds && seconds < maxSeconds))
      return fail();
    outMs = static_cast<std::int64_t>(seconds * 1000.0);
  }
  [[nodiscard]] bool ok() const { return ok_; }

private:
  void fail() { ok_ = false; }
  const nlohmann::json& object_;
  bool ok_ = true;
};

} // namespace

Result<DecodedToken> decodeToken(std::string_view token) {
  const auto firstDot = token.find('.');
  const auto secondDot =
      firstDot == std::string_view::npos ? firstDot : token.find('.', firstDot + 1);
  if (secondDot == std::string_view::npos)
    return fail("not a JWT");
  const auto header = decodePart(token.substr(0, firstDot));
  const auto payload = decodePart(token.substr(firstDot + 1, secondDot - firstDot - 1));
  // A fourth part is no valid signature either: '.' is not Base64url.
  auto signature = decodeBase64Url(token.substr(secondDot + 1));
  if (!header || !payload || !signature)
    return fail("not a JWT");

  DecodedToken decoded{{}, token.substr(0, secondDot), std::move(*signature)};
  TokenClaims& claims = decoded.claims;
  std::optional<std::string> keyId;
  Fields head(*header);
  head.string("alg", claims.algorithm);
  head.optionalString("kid", keyId);
  Fields body(*payload);
  body.string("aud", claims.audience);
  body.string("iss", claims.issuer);
  body.string("sub", claims.subject);
  body.time("exp", claims.expiresAtMs);
  body.time("iat", claims.issuedAtMs);
  body.time("auth_time", claims.authTimeMs);
  body.optionalString("email", claims.email);
  body.optionalBoolean("email_verified", claims.emailVerified);
  if (!head.ok() || !body.ok())
    return fail("claims missing or of the wrong type");
  claims.keyId = keyId.value_or("");
  return decoded;
}

} // namespace mossgate::vault
