// Access that ends by itself. A grant's end is decided against the clock at
// every request, by whichever instance answers it, so nothing has to run at
// the moment itself; the stored grant is only tidied away (with its event)
// by the first write at or after its end.
#pragma once

#include "service/outcome.h"
#include "store/records.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace mossgate::vault {

/** How far ahead an end may be set: a year, leap day included. */
inline constexpr std::int64_t longestAccessMs = 366LL * 24 * 60 * 60'000;

/** Whether the grant's access has ended by `nowMs`: at its end it is gone. */
bool accessEnded(const Grant& grant, std::int64_t nowMs);

/** The account as of `nowMs`: ended grants left out, with their members' pending requests. */
void dropEndedAccess(Account& account, std::int64_t nowMs);

/**
 * The body's optional `expiresAt` (ms since the Unix epoch): absent or null
 * for access until revoked, else later than `nowMs` and at most
 * `longestAccessMs` after it.
 */
Result<std::optional<std::int64_t>, Failure> accessEndField(const nlohmann::json& body,
                                                            std::int64_t nowMs);

} // namespace mossgate::vault
