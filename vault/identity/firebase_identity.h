// Firebase Authentication over its REST interface (identitytoolkit v1). The
// Authentication emulator speaks the same paths under its own origin.
#pragma once

#include "identity/identity_provider.h"

#include <string>

namespace mossgate::vault {

struct FirebaseEndpoint {
  std::string origin;     // "https://identitytoolkit.googleapis.com" or the emulator's origin
  std::string pathPrefix; // "" for Google, "/identitytoolkit.googleapis.com" for the emulator
  std::string apiKey;
};

/** Google's endpoint, or the emulator's when `emulatorOrigin` is not empty. */
FirebaseEndpoint firebaseEndpoint(const std::string& emulatorOrigin, const std::string& apiKey);

class FirebaseIdentity final : public IdentityProvider {
public:
  explicit FirebaseIdentity(FirebaseEndpoint endpoint) : endpoint_(std::move(endpoint)) {}

  Result<IdentityUser, IdentityProblem> lookup(const std::string& idToken) override;
  Result<void, IdentityProblem> deleteUser(const std::string& idToken) override;

private:
  FirebaseEndpoint endpoint_;
};

} // namespace mossgate::vault
