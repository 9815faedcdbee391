// RFC 4648 Base32 ("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"), decoding only: the
// service receives setup keys and never hands them back.
#pragma once

#include "crypto/random.h"

#include <optional>
#include <string_view>

namespace mossgate::vault {

/** Value 0–31 of a Base32 letter, or none. */
std::optional<unsigned> base32Value(char32_t c);

/** Bytes of an unpadded upper-case key; leftover bits are dropped. None if a letter is invalid. */
std::optional<Bytes> decodeBase32(std::string_view key);

} // namespace mossgate::vault
