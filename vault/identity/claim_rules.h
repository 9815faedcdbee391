// The rules an ID token's claims must meet, as Firebase documents them for
// verifying ID tokens without its SDKs: issued for our project by its secure
// token service, not expired, not issued or signed in in the future, and
// about a user (sub, the uid).
#pragma once

#include "identity/token_claims.h"
#include "identity/token_verdict.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace mossgate::vault {

// How far ahead of our clock the provider's may run: iat and auth_time up to
// a minute in the future are the provider's clock, not a forgery (the
// token's signature vouches for them). exp gets no such slack.
constexpr std::int64_t allowedClockSkewMs = 60'000;
// Firebase's own bound on a uid, in UTF-16 code units as its SDKs count.
constexpr std::size_t maxSubjectLength = 128;

/** Why the claims fail the rules at `nowMs` (BadClaims or Expired), or nothing when they pass. */
std::optional<TokenVerdict> claimsProblem(const TokenClaims& claims, std::string_view projectId,
                                          std::int64_t nowMs);

} // namespace mossgate::vault
