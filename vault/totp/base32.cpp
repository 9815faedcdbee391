/*
 * Turns Base32 text into bytes, gathering five bits per letter and emitting a byte once eight are
 * waiting.
 */
#include "totp/base32.h"

namespace mossgate::vault {

std::optional<unsigned> base32Value(char32_t c) {
  if (c >= U'A' && c <= U'Z')
    return static_cast<unsigned>(c - U'A');
  if (c >= U'2' && c <= U'7')
    return static_cast<unsigned>(c - U'2' + 26);
  return std::nullopt;
}

std::optional<Bytes> decodeBase32(std::string_view key) {
  Bytes out;
  unsigned buffer = 0;
  unsigned bits = 0;
  for (const char c : key) {
    const auto value = base32Value(static_cast<unsigned char>(c));
    if (!value)
      return std::nullopt;
    buffer = ((buffer << 5U) | *value) & 0xFFFFU;
    bits += 5;
    // "MY" gives 12 and 24, ten bits: 0x66 goes out and the last two are dropped.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(buffer >> bits));
    }
  }
  return out;
}

} // namespace mossgate::vault
