// Decides who a bearer token belongs to. Every request passes here: the
// token's claims are read (project, expiry, and whether unsigned tokens are
// acceptable), then the provider's verdict is asked for and cached per token
// for a short while, so that a deleted or disabled user is refused soon after
// without a provider round trip on every request.
#pragma once

#include "core/clock.h"
#include "identity/identity_provider.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mossgate::vault {

struct TokenGateSettings {
  std::string projectId;
  bool acceptUnsignedTokens = false; // the emulator's tokens (alg "none")
  int cacheSeconds = 30;             // 0: ask the provider every time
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

  Result<IdentityUser, IdentityProblem> verify(const std::string& token,
                                               std::int64_t& validUntilMs);
  void remember(const std::string& token, const Verdict& verdict);

  IdentityProvider& provider_;
  const Clock& clock_;
  TokenGateSettings settings_;
  std::mutex lock_;
  std::unordered_map<std::string, Verdict> cache_;
};

} // namespace mossgate::vault
