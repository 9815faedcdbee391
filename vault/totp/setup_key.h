// Setup-key normalisation. The client checks keys before sending them, but
// the service never trusts that: it repeats the same checks, with the same
// messages, and stores only the canonical form (upper-case Base32, no padding,
// 16 to 128 letters).
#pragma once

#include "core/result.h"

#include <string>
#include <string_view>

namespace mossgate::vault {

/** The canonical key, or an error whose message the client shows unchanged. */
Result<std::string> normalizeSetupKey(std::string_view written);

} // namespace mossgate::vault
