// The claims the service reads from an ID token before asking the provider:
// the token's project (aud), its subject and expiry. Reading them locally
// turns away foreign and expired tokens without a round trip; the provider's
// accounts:lookup remains the authority on whether the token is genuine.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace mossgate::vault {

struct TokenClaims {
  std::string algorithm; // the header's alg
  std::string audience;
  std::string subject;
  std::int64_t expiresAtMs = 0;
};

/** Decodes a JWT's header and payload (no signature check). */
Result<TokenClaims> readTokenClaims(std::string_view token);

} // namespace mossgate::vault
