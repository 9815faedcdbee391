// SHA-256 (FIPS 180-4) of a byte string, through OpenSSL.
#pragma once

#include "crypto/random.h"

#include <string_view>

namespace mossgate::vault {

/** The 32-byte digest of `data`. */
Bytes sha256(std::string_view data);

} // namespace mossgate::vault
