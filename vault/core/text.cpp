/*
 * Converts between UTF-8 and code points and builds the text checks on that, so that a character
 * of several bytes is judged as one. Trimming white space decodes, cuts and encodes again, while
 * trimming HTTP space works on bytes and returns a view into the caller's text, valid only as long
 * as that text is.
 */
#include "core/text.h"

#include <algorithm>

namespace mossgate::vault {

std::vector<char32_t> decodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    // A lead byte below 0xC0 stands for itself. For "é", C3 A9, the lead leaves 3 and the next
    // byte adds 0x29: 3 << 6 | 0x29 is U+00E9.
    char32_t c = lead;
    if (lead >= 0xF0) {
      extra = 3;
      c = lead & 0x07U;
    } else if (lead >= 0xE0) {
      extra = 2;
      c = lead & 0x0FU;
    } else if (lead >= 0xC0) {
      extra = 1;
      c = lead & 0x1FU;
    }
    ++i;
    // The size check keeps a sequence cut off at the end from reading past the text.
    for (int k = 0; k < extra && i < text.size(); ++k, ++i) {
      c = (c << 6U) | (static_cast<unsigned char>(text[i]) & 0x3FU);
    }
    out.push_back(c);
  }
  return out;
}

std::string encodeUtf8(const std::vector<char32_t>& codePoints) {
  std::string out;
  for (const char32_t c : codePoints) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0U | (c >> 6U));
      out += static_cast<char>(0x80U | (c & 0x3FU));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0U | (c >> 12U));
      out += static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
      out += static_cast<char>(0x80U | (c & 0x3FU));
    } else {
      out += static_cast<char>(0xF0U | (c >> 18U));
      out += static_cast<char>(0x80U | ((c >> 12U) & 0x3FU));
      out += static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
      out += static_cast<char>(0x80U | (c & 0x3FU));
    }
  }
  return out;
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  // Code points from U+10000 up take a surrogate pair, so U+1F600 counts as 2.
  for (const char32_t c : decodeUtf8(text))
    units += c >= 0x10000 ? 2 : 1;
  return units;
}

bool isWhiteSpace(char32_t c) {
  switch (c) {
  case 0x09:
  case 0x0A:
  case 0x0B:
  case 0x0C:
  case 0x0D:
  case 0x20:
  case 0xA0:
  case 0x1680:
  case 0x202F:
  case 0x205F:
  case 0x3000:
  case 0xFEFF:
  case 0x2028:
  case 0x2029:
    return true;
  default:
    return c >= 0x2000 && c <= 0x200A;
  }
}

bool isControl(char32_t c) {
  return c <= 0x1F || c == 0x7F;
}

bool hasControl(std::string_view text) {
  const auto points = decodeUtf8(text);
  return std::any_of(points.begin(), points.end(), isControl);
}

std::string trimWhiteSpace(std::string_view text) {
  const auto points = decodeUtf8(text);
  auto begin = std::find_if_not(points.begin(), points.end(), isWhiteSpace);
  // The backward search stops at begin, so text of nothing but white space gives an empty range
  // rather than a reversed one.
  auto end =
      std::find_if_not(points.rbegin(), std::make_reverse_iterator(begin), isWhiteSpace).base();
  return encodeUtf8(std::vector<char32_t>(begin, end));
}

std::string_view trimHttpSpace(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  // For " a b\t" first is 1 and the last match 3, giving the three characters "a b".
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace mossgate::vault
