// Time-based one-time passwords, RFC 6238 over HOTP (RFC 4226): HMAC-SHA-1,
// 6 digits, 30-second steps counted from the Unix epoch — the one set of code
// settings the vault supports.
#pragma once

#include "crypto/random.h"

#include <cstdint>
#include <string>

namespace mossgate::vault {

struct TotpCode {
  std::string code;       // six digits, leading zeros kept
  std::int64_t expiresAt; // end of the current 30-second window, ms since the epoch
  std::string nextCode;   // the code of the window that starts at `expiresAt`
};

/** The code valid at `unixMs` for the decoded key, and the one that follows it. */
TotpCode totpAt(const Bytes& key, std::int64_t unixMs);

/** The RFC 4226 value truncated to `digits` digits for one counter. */
std::string hotp(const Bytes& key, std::uint64_t counter, int digits);

} // namespace mossgate::vault
