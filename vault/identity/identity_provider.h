// The identity provider as the service needs it: who does a token belong to,
// and delete that person's sign-in. Firebase Authentication (or its emulator)
// implements it over REST.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <string>

namespace mossgate::vault {

struct IdentityUser {
  std::string uid;
  std::string email; // lower-cased
  bool emailVerified = false;
  // Sign-ins before this moment were revoked (the user's validSince); 0 when none were.
  std::int64_t validSinceMs = 0;
};

struct IdentityProblem {
  enum class Kind {
    TokenRefused,        // the provider does not accept the token: 401
    RecentLoginRequired, // deletion needs a fresh sign-in
    Unavailable,         // no answer, or one we cannot read
  };
  Kind kind = Kind::Unavailable;
  std::string detail; // the provider's error name, for the log; never the token
};

class IdentityProvider {
public:
  virtual ~IdentityProvider() = default;
  /** The token's user as the provider knows it now. */
  virtual Result<IdentityUser, IdentityProblem> lookup(const std::string& idToken) = 0;
  /** Deletes the token's user at the provider. */
  virtual Result<void, IdentityProblem> deleteUser(const std::string& idToken) = 0;
};

} // namespace mossgate::vault
