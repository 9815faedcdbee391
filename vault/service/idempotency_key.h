// The Idempotency-Key header of a request that must not be applied twice.
#pragma once

#include <string_view>

namespace mossgate::vault {

/** Whether `key` is 1 to 128 characters of A–Z, a–z, 0–9, "_" and "-". */
bool validIdempotencyKey(std::string_view key);

} // namespace mossgate::vault
