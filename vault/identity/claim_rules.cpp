/*
 * Checks a token's claims against the project and the clock and gives the first verdict that
 * applies. Bad claims come before expiry, so a token that is both foreign and expired is reported
 * as BadClaims.
 */
#include "identity/claim_rules.h"

#include "core/text.h"

namespace mossgate::vault {

std::optional<TokenVerdict> claimsProblem(const TokenClaims& claims, std::string_view projectId,
                                          std::int64_t nowMs) {
  constexpr std::string_view issuerPrefix = "https://securetoken.google.com/";
  const std::string_view issuer = claims.issuer;
  const bool ours = claims.audience == projectId && issuer.starts_with(issuerPrefix) &&
                    issuer.substr(issuerPrefix.size()) == projectId;
  // At a `nowMs` of 1,000,000 a time of 1,060,000 still passes and 1,060,001 does not.
  const bool fromThePast = claims.issuedAtMs <= nowMs + allowedClockSkewMs &&
                           claims.authTimeMs <= nowMs + allowedClockSkewMs;
  const bool aboutAUser =
      !claims.subject.empty() && utf16Length(claims.subject) <= maxSubjectLength;
  if (!ours || !fromThePast || !aboutAUser)
    return TokenVerdict::BadClaims;
  // A token is already expired in the very millisecond its expiry names.
  if (claims.expiresAtMs <= nowMs)
    return TokenVerdict::Expired;
  return std::nullopt;
}

} // namespace mossgate::vault
