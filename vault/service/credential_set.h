// Login details as a sender gives them: the body of POST
// "/accounts/{id}/credentials", and the credentials of an imported account.
#pragma once

#include "service/outcome.h"

#include <nlohmann/json.hpp>

namespace mossgate::vault {

/**
 * The set as it is sealed: `username`, `password` and `notes`, each present
 * (absent fields count as ""); a 400 with the first bad field's message.
 */
Result<nlohmann::json, Failure> readCredentialSet(const nlohmann::json& body);

} // namespace mossgate::vault
