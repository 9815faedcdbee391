// The VaultAccount record as one caller sees it. Owners see members, requests
// and who may read the login details; a member's copy names no other member.
// No view ever carries the setup key.
#pragma once

#include "core/json_writer.h"
#include "service/caller.h"
#include "store/records.h"
#include "totp/totp.h"

#include <optional>

namespace mossgate::vault {

enum class Role { Owner, TokensMember, BothMember, Stranger };

Role roleOf(const Account& account, const Caller& caller);

/**
 * Writes the view as one JSON object. With a code: `code`, `expiresAt` and
 * `nextCode`, where an unavailable code (an inner `std::nullopt`) gives null,
 * 0 and null.
 */
void writeAccountView(JsonWriter& out, const Account& account, const Caller& caller,
                      const std::optional<std::optional<TotpCode>>& code);

} // namespace mossgate::vault
