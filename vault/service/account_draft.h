// A new authenticator as its sender describes it: the body of POST
// "/accounts", and each account of an import. One set of checks and messages
// for both, so that an imported account is refused exactly as a typed one.
#pragma once

#include "service/outcome.h"

#include <nlohmann/json.hpp>
#include <string>

namespace mossgate::vault {

struct AccountDraft {
  std::string name;
  std::string login;
  std::string secret; // the setup key in canonical Base32
  std::string category;
};

/** The draft's fields, checked: a 400 with the first bad field's message and code. */
Result<AccountDraft, Failure> readAccountDraft(const nlohmann::json& body);

} // namespace mossgate::vault
