#include "identity/token_gate.h"

#include "identity/token_claims.h"

#include <algorithm>

namespace mossgate::vault {
namespace {

// A bound on memory: a flood of distinct tokens cannot grow the cache beyond it.
constexpr std::size_t maxCachedVerdicts = 10'000;

Result<IdentityUser, IdentityProblem> refused(std::string detail) {
  return fail(IdentityProblem{IdentityProblem::Kind::TokenRefused, std::move(detail)});
}

} // namespace

TokenGate::TokenGate(IdentityProvider& provider, const Clock& clock, TokenGateSettings settings)
    : provider_(provider), clock_(clock), settings_(std::move(settings)) {}

Result<IdentityUser, IdentityProblem> TokenGate::check(std::string_view authorization,
                                                       [[maybe_unused]] std::string_view client) {
  constexpr std::string_view scheme = "Bearer ";
  if (authorization.size() <= scheme.size() || authorization.substr(0, scheme.size()) != scheme) {
    return refused("no bearer token");
  }
  const std::string token(authorization.substr(scheme.size()));
  const std::int64_t now = clock_.nowMs();

  if (settings_.cacheSeconds > 0) {
    const std::lock_guard lock(lock_);
    const auto found = cache_.find(token);
    if (found != cache_.end()) {
      if (found->second.validUntilMs > now)
        return found->second.outcome;
      cache_.erase(found);
    }
  }

  std::int64_t validUntil = now + static_cast<std::int64_t>(settings_.cacheSeconds) * 1000;
  auto outcome = verify(token, validUntil);
  const bool transient = !outcome && outcome.error().kind == IdentityProblem::Kind::Unavailable;
  if (settings_.cacheSeconds > 0 && !transient)
    remember(token, {outcome, validUntil});
  return outcome;
}

Result<IdentityUser, IdentityProblem> TokenGate::verify(const std::string& token,
                                                        std::int64_t& validUntilMs) {
  const auto claims = readTokenClaims(token);
  if (!claims)
    return refused("malformed token");
  const TokenClaims& c = claims.value();
  const bool unsigned_ = c.algorithm == "none";
  if (unsigned_ && !settings_.acceptUnsignedTokens)
    return refused("unsigned token");
  if (!unsigned_ && c.algorithm != "RS256")
    return refused("unexpected token algorithm");
  if (c.audience != settings_.projectId)
    return refused("token of another project");
  if (c.expiresAtMs <= clock_.nowMs())
    return refused("expired token");
  // A verdict never outlives the token it is about.
  validUntilMs = std::min(validUntilMs, c.expiresAtMs);

  auto user = provider_.lookup(token);
  if (user && user.value().uid != c.subject)
    return refused("token subject mismatch");
  return user;
}

void TokenGate::remember(const std::string& token, const Verdict& verdict) {
  const std::lock_guard lock(lock_);
  if (cache_.size() >= maxCachedVerdicts) {
    const std::int64_t now = clock_.nowMs();
    std::erase_if(cache_, [now](const auto& entry) { return entry.second.validUntilMs <= now; });
    if (cache_.size() >= maxCachedVerdicts)
      cache_.clear();
  }
  cache_.insert_or_assign(token, verdict);
}

void TokenGate::forget(const std::string& token) {
  const std::lock_guard lock(lock_);
  cache_.erase(token);
}

} // namespace mossgate::vault
