// Decides who a bearer token belongs to. Every request passes here. A token
// is verified in process first: its claims (project, issuer, times, subject)
// and its RS256 signature against the provider's published keys, or in
// emulator mode nothing but the claims of its unsigned tokens. Only a token
// that passes is looked up at the provider, which alone knows whether its
// user was deleted, disabled or had their sign-ins revoked. Junk therefore
// costs microseconds and reaches nobody, and nothing is counted per client:
// one client's bad tokens cannot keep another client's good one out.
//
// Lookups are kept per user for the cache time, so a deleted or disabled user
// is refused within it. While the provider cannot be reached, a user whose
// lookup succeeded within the outage grace keeps working on the strength of
// that lookup; everyone else is told the sign-in service is unavailable.
#pragma once

#include "core/clock.h"
#include "identity/identity_provider.h"
#include "identity/lookup_cache.h"
#include "identity/published_keys.h"
#include "identity/token_claims.h"
#include "identity/token_verdict.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mossgate::vault {

/** The user a token belongs to, and when that token's sign-in happened. */
struct TokenHolder {
  IdentityUser user;
  // The token's auth_time: a request that needs a fresh sign-in judges it.
  std::int64_t authTimeMs = 0;
};

struct TokenGateSettings {
  std::string projectId;
  bool acceptUnsignedTokens = false; // emulator mode: its tokens (alg "none"), and no others
  int cacheSeconds = 30;             // 0: ask the provider every time, and no outage grace
  // Long enough to ride out a provider's typical incident, short enough that
  // a user deleted or disabled during one is not served for long.
  std::int64_t outageGraceMs = 10 * 60'000;
  // A bound on memory in users; only validly signed tokens ever add one.
  std::size_t cacheCapacity = 10'000;
};

class TokenGate {
public:
  TokenGate(IdentityProvider& provider, PublishedKeys& keys, const Clock& clock,
            TokenGateSettings settings);

  /** The holder of an "Authorization" header value ("Bearer <token>"). */
  Result<TokenHolder, IdentityProblem> check(std::string_view authorization);
  /** Forgets what the provider said about a user (after the user was deleted). */
  void forget(const std::string& uid);
  /** The verdicts and provider calls so far; safe to call from any thread. */
  [[nodiscard]] TokenGateCounters counters() const;

private:
  using Outcome = Result<IdentityUser, IdentityProblem>;

  Outcome userOf(const std::string& token, const TokenClaims& claims, std::int64_t now);
  Outcome ask(const std::string& token, const TokenClaims& claims);
  /** A kept or fresh lookup's verdict on this token: revoked if it predates validSince. */
  Outcome judged(const Outcome& lookup, const TokenClaims& claims, TokenVerdict acceptance);
  Unexpected<IdentityProblem> refuse(TokenVerdict verdict, std::string detail);
  Unexpected<IdentityProblem> unavailable(std::string detail);
  void count(TokenVerdict verdict);
  [[nodiscard]] std::int64_t cacheMs() const;

  IdentityProvider& provider_;
  PublishedKeys& keys_;
  const Clock& clock_;
  const TokenGateSettings settings_;
  LookupCache lookups_;
  std::array<std::atomic<std::uint64_t>, tokenVerdictLabels.size()> verdicts_{};
  std::atomic<std::uint64_t> providerLookups_{0};
  std::atomic<std::uint64_t> providerLookupsUnavailable_{0};
};

} // namespace mossgate::vault
