// The VaultAccount record as one caller sees it. Owners see members, requests
// and who may read the login details; a member's copy names no other member.
// No view ever carries the setup key.
#pragma once

#include "service/caller.h"
#include "store/records.h"
#include "totp/totp.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace mossgate::vault {

enum class Role { Owner, TokensMember, BothMember, Stranger };

Role roleOf(const Account& account, const Caller& caller);

/** With a code: `code` and `expiresAt`; `std::nullopt` gives none and 0. */
nlohmann::json accountView(const Account& account, const Caller& caller,
                           const std::optional<std::optional<TotpCode>>& code);

} // namespace mossgate::vault
