#include "totp/setup_key.h"

#include "core/text.h"
#include "totp/base32.h"

#include <array>
#include <vector>

namespace mossgate::vault {
namespace {

// Full Unicode upper-casing, restricted to what can survive the Base32 check:
// ASCII letters, plus the few other characters whose upper-case form is made
// only of Base32 letters (sharp s, dotless i, long s, Latin ligatures). Any
// other character is refused by the letter check whatever its upper case is.
void appendUpper(char32_t c, std::u32string& out) {
  if (c >= U'a' && c <= U'z') {
    out += static_cast<char32_t>(c - U'a' + U'A');
    return;
  }
  switch (c) {
  case 0x00DF:
    out += U"SS";
    return;
  case 0x0131:
    out += U"I";
    return;
  case 0x017F:
    out += U"S";
    return;
  case 0xFB00:
    out += U"FF";
    return;
  case 0xFB01:
    out += U"FI";
    return;
  case 0xFB02:
    out += U"FL";
    return;
  case 0xFB03:
    out += U"FFI";
    return;
  case 0xFB04:
    out += U"FFL";
    return;
  case 0xFB05:
  case 0xFB06:
    out += U"ST";
    return;
  default:
    out += c;
  }
}

constexpr const char* lettersMessage = "Use a valid Base32 setup key (letters A–Z and digits 2–7).";

} // namespace

Result<std::string> normalizeSetupKey(std::string_view written) {
  if (written.empty())
    return fail("Enter a Base32 authenticator setup key.");

  std::u32string upper;
  for (const char32_t c : decodeUtf8(trimWhiteSpace(written)))
    appendUpper(c, upper);
  std::u32string key;
  for (const char32_t c : upper) {
    if (!isWhiteSpace(c) && c != U'-')
      key += c;
  }

  std::size_t letters = 0;
  while (letters < key.size() && base32Value(key[letters]))
    ++letters;
  const std::size_t padding = key.size() - letters;
  const bool onlyPadding = key.find_first_not_of(U'=', letters) == std::u32string::npos;
  if (letters == 0 || !onlyPadding || padding > 6)
    return fail(lettersMessage);

  const std::size_t remainder = letters % 8;
  if (letters < 16 || letters > 128 || remainder == 1 || remainder == 3 || remainder == 6) {
    return fail("Use a valid Base32 setup key between 16 and 128 characters.");
  }
  const unsigned unusedBits = (letters * 5) % 8;
  if (unusedBits != 0 && (*base32Value(key[letters - 1]) & ((1U << unusedBits) - 1U)) != 0) {
    return fail("The setup key has invalid Base32 padding bits. Check the full key.");
  }
  static constexpr std::array<std::size_t, 8> paddingFor = {0, 0, 6, 0, 4, 3, 0, 1};
  if (padding != 0 && padding != paddingFor.at(remainder)) {
    return fail("The setup key has invalid Base32 padding.");
  }
  return std::string(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(letters));
}

} // namespace mossgate::vault
