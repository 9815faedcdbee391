// Firebase Authentication over its REST interface (identitytoolkit v1). The
// Authentication emulator speaks the same paths under its own origin.
#pragma once

#include "core/http_url.h"
#include "identity/identity_provider.h"

#include <string>

namespace mossgate::vault {

/** Where Firebase Authentication answers its REST interface. */
constexpr const char* googleIdentityEndpoint = "https://identitytoolkit.googleapis.com";

struct FirebaseEndpoint {
  std::string origin;     // "https://identitytoolkit.googleapis.com" or the emulator's origin
  std::string pathPrefix; // "" for Google, "/identitytoolkit.googleapis.com" for the emulator
  std::string apiKey;
};

/**
 * The emulator's endpoint when `emulatorOrigin` is not empty; otherwise
 * `endpoint` (Google's, or one that stands in for it) with its path as the prefix.
 */
FirebaseEndpoint firebaseEndpoint(const std::string& emulatorOrigin, const HttpUrl& endpoint,
                                  const std::string& apiKey);

class FirebaseIdentity final : public IdentityProvider {
public:
  explicit FirebaseIdentity(FirebaseEndpoint endpoint) : endpoint_(std::move(endpoint)) {}

  Result<IdentityUser, IdentityProblem> lookup(const std::string& idToken) override;
  Result<void, IdentityProblem> deleteUser(const std::string& idToken) override;

private:
  FirebaseEndpoint endpoint_;
};

} // namespace mossgate::vault
