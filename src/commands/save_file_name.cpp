#include "commands/save_file_name.hpp"

#include <cstdint>

namespace mossgate::commands {
namespace {

/// The length in bytes of the well-formed UTF-8 sequence at the start of
/// `text` (RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF),
/// with its code point; 0 when the bytes there are not one.
std::size_t utf8_sequence(std::string_view text, char32_t& code_point) {
  const auto byte = [&text](std::size_t index) { return static_cast<std::uint8_t>(text[index]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    minimum = 0x80;
    code_point = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    minimum = 0x800;
    code_point = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    minimum = 0x10000;
    code_point = lead & 0x07U;
  } else {
    return 0;
  }
  if (text.size() < length) {
    return 0;
  }
  for (std::size_t index = 1; index < length; ++index) {
    if ((byte(index) & 0xC0U) != 0x80U) {
      return 0;
    }
    code_point = (code_point << 6U) | (byte(index) & 0x3FU);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  return code_point < minimum || code_point > 0x10FFFF || surrogate ? 0 : length;
}

/// C0 controls, DEL and C1 controls: the characters a file name must not hide.
bool is_control(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

} // namespace

std::string save_file_name(std::string_view suggested) {
  const auto separator = suggested.find_last_of("/\\");
  std::string_view rest =
      separator == std::string_view::npos ? suggested : suggested.substr(separator + 1);
  std::string name;
  while (!rest.empty()) {
    char32_t code_point = 0;
    const std::size_t length = utf8_sequence(rest, code_point);
    if (length == 0 || is_control(code_point)) {
      rest.remove_prefix(length == 0 ? 1 : length);
      continue;
    }
    if (name.size() + length > max_file_name_bytes) {
      break;
    }
    name.append(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  if (name.empty() || name == "." || name == "..") {
    return std::string(fallback_save_file_name);
  }
  return name;
}

} // namespace mossgate::commands
