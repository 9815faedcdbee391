// Decides who a bearer token belongs to. Every request passes here: the
// token's claims are read (project, expiry, and whether unsigned tokens are
// acceptable), then the provider's verdict is asked for and cached per token
// for a short while, so that a deleted or disabled user is refused soon after
// without a provider round trip on every request. Only the provider's own
// verdicts are cached: a token refused by its claims costs nothing to refuse
// again, and a provider that could not answer must not keep anyone out once
// it recovers. Clients that fail too many checks are held off for a while.
#pragma once

#include "core/clock.h"
#include "identity/failure_limiter.h"
#include "identity/identity_provider.h"
#include "identity/token_claims.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mossgate::vault {

struct TokenGateSettings {
  std::string projectId;
  bool acceptUnsignedTokens = false; // the emulator's tokens (alg "none")
  int cacheSeconds = 30;             // 0: ask the provider every time
  FailureLimit failureLimit{};       // failed checks allowed per client
  // A bound on memory: a flood of distinct tokens cannot grow the cache beyond it.
  std::size_t cacheCapacity = 10'000;
};

class TokenGate {
public:
  TokenGate(IdentityProvider& provider, const Clock& clock, TokenGateSettings settings);

  /** The user of an "Authorization" header value ("Bearer <token>") sent from `client`. */
  Result<IdentityUser, IdentityProblem> check(std::string_view authorization,
                                              std::string_view client);
  /** Forgets a token's cached verdict (after its user was deleted). */
  void forget(const std::string& token);

private:
  struct Verdict {
    Result<IdentityUser, IdentityProblem> outcome;
    std::int64_t validUntilMs;
  };

  std::optional<Verdict> cached(const std::string& token, std::int64_t now);
  Result<TokenClaims, IdentityProblem> readClaims(const std::string& token) const;
  Result<IdentityUser, IdentityProblem> ask(const std::string& token, const TokenClaims& claims);
  void remember(const std::string& token, const Verdict& verdict);

  IdentityProvider& provider_;
  const Clock& clock_;
  TokenGateSettings settings_;
  FailureLimiter failures_;
  std::mutex lock_;
  std::unordered_map<std::string, Verdict> cache_;
};

} // namespace mossgate::vault
