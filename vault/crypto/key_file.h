// The service's 256-bit encryption key lives in <data>/vault.key, created on
// first start with mode 0600 so that only the service's user can read it.
#pragma once

#include "core/result.h"
#include "crypto/random.h"

#include <filesystem>

namespace mossgate::vault {

/** Reads the key file, or creates it (0600, never overwriting) when absent. */
Result<Bytes> loadOrCreateKey(const std::filesystem::path& file, RandomSource& random);

} // namespace mossgate::vault
