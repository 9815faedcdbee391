// An identity provider that refuses every token, for tests whose callers are
// already identified or whose token checks must fail.
#pragma once

#include "identity/identity_provider.h"

namespace mossgate::vault {

class RefusingProvider final : public IdentityProvider {
public:
  Result<IdentityUser, IdentityProblem> lookup(const std::string&) override {
    return fail(IdentityProblem{IdentityProblem::Kind::TokenRefused, "refused"});
  }
  Result<void, IdentityProblem> deleteUser(const std::string&) override { return {}; }
};

} // namespace mossgate::vault
