/*
 * Decodes Base64url by shifting six bits per character into a buffer and taking a byte out once
 * eight are there. Padding is cut off before the length check, so it never counts as data, and one
 * bad character discards the whole result.
 */
#include "core/base64url.h"

namespace mossgate::vault {
namespace {

std::optional<unsigned> sextet(char c) {
  if (c >= 'A' && c <= 'Z')
    return static_cast<unsigned>(c - 'A');
  if (c >= 'a' && c <= 'z')
    return static_cast<unsigned>(c - 'a' + 26);
  if (c >= '0' && c <= '9')
    return static_cast<unsigned>(c - '0' + 52);
  if (c == '-')
    return 62U;
  if (c == '_')
    return 63U;
  return std::nullopt;
}

} // namespace

std::optional<std::string> decodeBase64Url(std::string_view text) {
  const auto padding = text.find('=');
  if (padding != std::string_view::npos) {
    if (text.find_first_not_of('=', padding) != std::string_view::npos)
      return std::nullopt;
    text = text.substr(0, padding);
  }
  // One character alone carries six bits, less than a byte: no encoder writes that.
  if (text.size() % 4 == 1)
    return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  unsigned buffer = 0;
  unsigned bits = 0;
  for (const char c : text) {
    const auto value = sextet(c);
    if (!value)
      return std::nullopt;
    buffer = ((buffer << 6U) | *value) & 0xFFFFFFU;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // "TQ" gives 19 and 16, so the buffer holds 1232 with 12 bits; 1232 >> 4 is 77, 'M', and the
      // last four bits are dropped.
      out += static_cast<char>((buffer >> bits) & 0xFFU);
    }
  }
  return out;
}

} // namespace mossgate::vault
