// What the gate concluded about each token, counted for the service's
// metrics. The labels are stable names for dashboards and alerts, and say
// nothing about whose token it was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mossgate::vault {

enum class TokenVerdict : std::uint8_t {
  Accepted,             // a current lookup (made now or cached) vouches for the user
  AcceptedDuringOutage, // the provider is unreachable; a recent lookup vouched for the user
  Missing,              // no bearer token
  Malformed,            // not a JWT, or claims missing or of the wrong type
  BadAlgorithm,         // neither RS256 nor, in emulator mode, unsigned
  BadClaims,            // another project or issuer, issued in the future, no usable subject
  Expired,              // exp has passed
  UnknownKey,           // signed with a key the provider does not publish
  BadSignature,         // the signature does not match the key
  Revoked,              // signed in before the user's sign-ins were revoked (validSince)
  RefusedByProvider,    // the lookup refused it: user deleted or disabled, token invalid
  Unavailable,          // neither the provider nor its keys could be reached
};

constexpr std::array<std::string_view, 12> tokenVerdictLabels = {
    "accepted",
    "accepted_during_outage",
    "missing",
    "malformed",
    "bad_algorithm",
    "bad_claims",
    "expired",
    "unknown_key",
    "bad_signature",
    "revoked",
    "refused_by_provider",
    "unavailable",
};

/** A snapshot of the gate's counters since the service started. */
struct TokenGateCounters {
  std::vector<std::pair<std::string, std::uint64_t>> verdicts; // (label, count), in the order above
  std::uint64_t providerLookups = 0;                           // accounts:lookup calls made
  std::uint64_t providerLookupsUnavailable = 0;                // of those, ones without a verdict
  std::uint64_t certificateFetches = 0;
  std::uint64_t certificateFetchesFailed = 0;
};

} // namespace mossgate::vault
