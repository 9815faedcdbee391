/*
 * Splits a request target at its first "?" and its query at "&" and "=", then percent-decodes the
 * pieces. The query is split before it is decoded, so an escaped "%26" or "%3D" stays part of a
 * name or value instead of separating them. Decoding is a single pass: "%2541" becomes "%41", not
 * "A".
 */
#include "http/request_target.h"

#include <optional>

namespace mossgate::vault {
namespace {

std::optional<int> hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return std::nullopt;
}

std::string decode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must lie within the text, so the "%" of a trailing "%4" is copied like any other
    // character, as is that of "%zz". For "%41", 4 * 16 + 1 gives 65, an "A".
    if (c == '%' && i + 2 < text.size()) {
      const auto high = hexValue(text[i + 1]);
      const auto low = hexValue(text[i + 2]);
      if (high && low) {
        out.push_back(static_cast<char>(*high * 16 + *low));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

} // namespace

std::string RequestTarget::param(std::string_view name) const {
  for (const auto& [key, value] : query) {
    if (key == name)
      return value;
  }
  return {};
}

RequestTarget parseTarget(std::string_view target) {
  RequestTarget parsed;
  const auto question = target.find('?');
  parsed.path = decode(target.substr(0, question), false);
  if (question == std::string_view::npos)
    return parsed;
  std::string_view rest = target.substr(question + 1);
  // A fragment is never sent, but nothing after one belongs to the query.
  rest = rest.substr(0, rest.find('#'));
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty())
      continue;
    const auto equals = pair.find('=');
    // Only the first "=" separates: "a=b=c" is the name "a" with the value "b=c". Both "a" and
    // "a=" are kept with an empty value.
    parsed.query.emplace_back(
        decode(pair.substr(0, equals), true),
        equals == std::string_view::npos ? std::string() : decode(pair.substr(equals + 1), true));
  }
  return parsed;
}

} // namespace mossgate::vault
