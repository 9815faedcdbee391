// How copies of a code are recorded: copies of one account by one person
// within a minute of the first are one event, "Copied code ×3".
#pragma once

#include "store/records.h"

#include <cstdint>
#include <string>

namespace mossgate::vault {

/** How long after a group's first copy another copy still joins it. */
inline constexpr std::int64_t copyFoldWindowMs = 60'000;

/** "Copied a code" for one copy, "Copied code ×3" for three. */
std::string copyAction(std::int64_t count);

/**
 * Whether the copy `next` joins `group`, the newest event of the same person
 * about the same account: only when that event is itself a copy (or a group of
 * them) and its first copy was less than a minute before.
 */
bool foldsInto(const Event& group, const Event& next);

} // namespace mossgate::vault
