/*
 * Turns an Authorization header into the token's user or a problem. The local checks come first,
 * and only a token that passes them reaches the cache or the provider, so made-up tokens cause no
 * lookups. A kept lookup and a fresh one both pass through the same final judgement, which
 * compares the token's sign-in time with the user's validSince. Each check counts exactly one
 * verdict, on whichever path it ends.
 */
#include "identity/token_gate.h"

#include "core/email_address.h"
#include "identity/claim_rules.h"
#include "identity/rs256.h"

#include <algorithm>
#include <functional>

namespace mossgate::vault {
namespace {

std::size_t hashOf(std::string_view token) {
  return std::hash<std::string_view>{}(token);
}

/**
 * Whether the token knows the user's address better than a kept lookup: the
 * provider issued it after the address or its verification changed (as a
 * client's forced refresh does right after the user verified it).
 */
bool newerThan(const TokenClaims& claims, const IdentityUser& user) {
  // A claim the token lacks says nothing, so such a token never sets a kept lookup aside. The
  // claim's address is folded first because the lookup's already is.
  return (claims.emailVerified && *claims.emailVerified != user.emailVerified) ||
         (claims.email && foldEmailAddress(*claims.email) != user.email);
}

/**
 * Whether a kept lookup answers for this token: a user's for any of their
 * tokens, a refusal only for the token it refused.
 */
bool answersFor(const Lookup& kept, std::string_view token, const TokenClaims& claims) {
  if (kept.verdict)
    return !newerThan(claims, kept.verdict.value());
  return kept.tokenHash == hashOf(token);
}

} // namespace

// Entries outlive the cache time when the outage grace is longer: with cacheSeconds 60 and
// outageGraceMs 600000 one stays ten minutes, but spares a lookup only in the first. With
// cacheSeconds 0 nothing is kept, so there is no grace either.
TokenGate::TokenGate(IdentityProvider& provider, PublishedKeys& keys, const Clock& clock,
                     TokenGateSettings settings)
    : provider_(provider), keys_(keys), clock_(clock), settings_(std::move(settings)),
      lookups_(settings_.cacheCapacity,
               settings_.cacheSeconds > 0 ? std::max(cacheMs(), settings_.outageGraceMs) : 0) {}

std::int64_t TokenGate::cacheMs() const {
  return static_cast<std::int64_t>(settings_.cacheSeconds) * 1000;
}

Result<TokenHolder, IdentityProblem> TokenGate::check(std::string_view authorization) {
  constexpr std::string_view scheme = "Bearer ";
  if (authorization.size() <= scheme.size() || !authorization.starts_with(scheme))
    return refuse(TokenVerdict::Missing, "no bearer token");
  const std::string_view token = authorization.substr(scheme.size());
  // The decoded signedPart points into the caller's header text, which must outlive this check.
  const auto decoded = decodeToken(token);
  if (!decoded)
    return refuse(TokenVerdict::Malformed, "malformed token");
  const TokenClaims& claims = decoded.value().claims;
  const std::int64_t now = clock_.nowMs();

  const bool isUnsigned = claims.algorithm == "none";
  // The setting swaps the accepted algorithm rather than adding one: when it is on, an RS256 token
  // is refused too.
  if (settings_.acceptUnsignedTokens ? !isUnsigned : claims.algorithm != "RS256")
    return refuse(TokenVerdict::BadAlgorithm, "token algorithm not accepted");
  // Before the signature: they cost less, and a junk token with a made-up key
  // id must get this far before it may make us refresh the keys.
  if (const auto problem = claimsProblem(claims, settings_.projectId, now))
    return refuse(*problem, "token claims refused");
  if (!isUnsigned) {
    if (claims.keyId.empty())
      return refuse(TokenVerdict::Malformed, "signed token without a key id");
    const auto key = keys_.find(claims.keyId);
    // Without the keys the token is unproven, not bad, so this must not read as a refusal.
    if (!key && key.error() == PublishedKeys::Problem::Unavailable)
      return unavailable("the identity provider's certificates cannot be fetched");
    if (!key)
      return refuse(TokenVerdict::UnknownKey, "token signed with an unknown key");
    if (!verifyRs256(*key.value(), decoded.value().signedPart, decoded.value().signature))
      return refuse(TokenVerdict::BadSignature, "token signature does not match");
  }
  auto user = userOf(std::string(token), claims, now);
  if (!user)
    return fail(user.error());
  return TokenHolder{std::move(user).value(), claims.authTimeMs};
}

TokenGate::Outcome TokenGate::userOf(const std::string& token, const TokenClaims& claims,
                                     std::int64_t now) {
  // One entry may serve twice: here while younger than the cache time, and below, if the provider
  // gives no verdict, while within the outage grace.
  const auto kept = lookups_.find(claims.subject, now);
  if (kept && now - kept->atMs < cacheMs() && answersFor(*kept, token, claims))
    return judged(kept->verdict, claims, TokenVerdict::Accepted);

  auto asked = ask(token, claims);
  if (asked || asked.error().kind != IdentityProblem::Kind::Unavailable) {
    // Refusals are kept as well, replacing a user held under the same uid. The entry is dated from
    // the start of the check, so a slow answer never looks younger than it is.
    lookups_.remember(claims.subject, {asked, now, hashOf(token)}, now);
    return judged(asked, claims, TokenVerdict::Accepted);
  }
  // A provider that failed to give a verdict is never kept: nobody must be
  // refused for it once it recovers.
  if (kept && kept->verdict && now - kept->atMs < settings_.outageGraceMs)
    return judged(kept->verdict, claims, TokenVerdict::AcceptedDuringOutage);
  count(TokenVerdict::Unavailable);
  return asked;
}

TokenGate::Outcome TokenGate::ask(const std::string& token, const TokenClaims& claims) {
  ++providerLookups_;
  auto user = provider_.lookup(token);
  if (!user && user.error().kind == IdentityProblem::Kind::Unavailable)
    ++providerLookupsUnavailable_;
  // The cache is keyed by the token's subject, so another user's answer must not be stored under
  // it. As a refusal, the mismatch is itself kept for this token.
  if (user && user.value().uid != claims.subject)
    return fail(IdentityProblem{IdentityProblem::Kind::TokenRefused, "token subject mismatch"});
  return user;
}

TokenGate::Outcome TokenGate::judged(const Outcome& lookup, const TokenClaims& claims,
                                     TokenVerdict acceptance) {
  if (!lookup) {
    count(TokenVerdict::RefusedByProvider);
    return lookup;
  }
  // Tested per token, since one kept user can answer for several sign-ins: with validSinceMs 5000,
  // a sign-in at 4999 is revoked and one at 5000 passes.
  if (claims.authTimeMs < lookup.value().validSinceMs)
    return refuse(TokenVerdict::Revoked, "sign-in revoked");
  count(acceptance);
  return lookup;
}

// Callers see the same TokenRefused kind for each of these verdicts; the verdict itself goes only
// into the counters.
Unexpected<IdentityProblem> TokenGate::refuse(TokenVerdict verdict, std::string detail) {
  count(verdict);
  return fail(IdentityProblem{IdentityProblem::Kind::TokenRefused, std::move(detail)});
}

Unexpected<IdentityProblem> TokenGate::unavailable(std::string detail) {
  count(TokenVerdict::Unavailable);
  return fail(IdentityProblem{IdentityProblem::Kind::Unavailable, std::move(detail)});
}

void TokenGate::count(TokenVerdict verdict) {
  // The verdict's number is the index here and into tokenVerdictLabels, so both must keep the same
  // order. Relaxed is enough because no other data depends on a counter.
  verdicts_[static_cast<std::size_t>(verdict)].fetch_add(1, std::memory_order_relaxed);
}

void TokenGate::forget(const std::string& uid) {
  lookups_.forget(uid);
}

// The counters are read one after another while checks may be running, so the totals need not
// agree exactly.
TokenGateCounters TokenGate::counters() const {
  TokenGateCounters snapshot;
  for (std::size_t i = 0; i < tokenVerdictLabels.size(); ++i)
    snapshot.verdicts.emplace_back(std::string(tokenVerdictLabels[i]), verdicts_[i].load());
  snapshot.providerLookups = providerLookups_.load();
  snapshot.providerLookupsUnavailable = providerLookupsUnavailable_.load();
  const auto fetches = keys_.counts();
  snapshot.certificateFetches = fetches.fetches;
  snapshot.certificateFetchesFailed = fetches.failedFetches;
  return snapshot;
}

} // namespace mossgate::vault
