#include "identity/token_gate.h"

#include <algorithm>

namespace mossgate::vault {
namespace {

Unexpected<IdentityProblem> refused(std::string detail) {
  return fail(IdentityProblem{IdentityProblem::Kind::TokenRefused, std::move(detail)});
}

bool isRefusal(const Result<IdentityUser, IdentityProblem>& outcome) {
  return !outcome && outcome.error().kind == IdentityProblem::Kind::TokenRefused;
}

} // namespace

TokenGate::TokenGate(IdentityProvider& provider, const Clock& clock, TokenGateSettings settings)
    : provider_(provider), clock_(clock), settings_(std::move(settings)),
      failures_(clock, settings_.failureLimit) {}

Result<IdentityUser, IdentityProblem> TokenGate::check(std::string_view authorization,
                                                       std::string_view client) {
  constexpr std::string_view scheme = "Bearer ";
  // A request without a token guesses nothing and costs nothing: not counted as a failure.
  if (authorization.size() <= scheme.size() || authorization.substr(0, scheme.size()) != scheme) {
    return refused("no bearer token");
  }
  const std::string token(authorization.substr(scheme.size()));
  const std::int64_t now = clock_.nowMs();
  const auto tooMany = [] {
    return fail(IdentityProblem{IdentityProblem::Kind::TooManyFailures, "too many failed checks"});
  };

  // A verdict already known is given even to a client held off: its neighbours
  // behind the same address keep working, and a refusal reveals nothing new.
  if (auto verdict = cached(token, now)) {
    if (!verdict->outcome) {
      if (!failures_.allows(client))
        return tooMany();
      failures_.recordFailure(client);
    }
    return verdict->outcome;
  }
  if (!failures_.allows(client))
    return tooMany();

  // Refused by its claims: not cached, since re-reading them is as cheap as a
  // cache look-up and a flood of junk must not push real verdicts out.
  const auto claims = readClaims(token);
  if (!claims) {
    failures_.recordFailure(client);
    return fail(claims.error());
  }

  auto outcome = ask(token, claims.value());
  if (isRefusal(outcome))
    failures_.recordFailure(client);
  // Only a verdict is kept: a provider that failed to give one must not keep
  // anybody out once it recovers.
  if (settings_.cacheSeconds > 0 && (outcome || isRefusal(outcome))) {
    // A verdict never outlives the token it is about.
    const std::int64_t validUntil = std::min(
        now + static_cast<std::int64_t>(settings_.cacheSeconds) * 1000, claims.value().expiresAtMs);
    remember(token, {outcome, validUntil});
  }
  return outcome;
}

std::optional<TokenGate::Verdict> TokenGate::cached(const std::string& token, std::int64_t now) {
  if (settings_.cacheSeconds <= 0)
    return std::nullopt;
  const std::lock_guard lock(lock_);
  const auto found = cache_.find(token);
  if (found == cache_.end())
    return std::nullopt;
  if (found->second.validUntilMs > now)
    return found->second;
  cache_.erase(found);
  return std::nullopt;
}

Result<TokenClaims, IdentityProblem> TokenGate::readClaims(const std::string& token) const {
  auto claims = readTokenClaims(token);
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
  return std::move(claims).value();
}

Result<IdentityUser, IdentityProblem> TokenGate::ask(const std::string& token,
                                                     const TokenClaims& claims) {
  auto user = provider_.lookup(token);
  if (user && user.value().uid != claims.subject)
    return refused("token subject mismatch");
  return user;
}

void TokenGate::remember(const std::string& token, const Verdict& verdict) {
  const std::lock_guard lock(lock_);
  if (cache_.size() >= settings_.cacheCapacity) {
    const std::int64_t now = clock_.nowMs();
    std::erase_if(cache_, [now](const auto& entry) { return entry.second.validUntilMs <= now; });
    if (cache_.size() >= settings_.cacheCapacity)
      cache_.clear();
  }
  cache_.insert_or_assign(token, verdict);
}

void TokenGate::forget(const std::string& token) {
  const std::lock_guard lock(lock_);
  cache_.erase(token);
}

} // namespace mossgate::vault
