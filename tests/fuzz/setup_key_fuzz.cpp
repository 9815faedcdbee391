// Setup keys arrive as whatever a person pasted. Base32 decoding must accept
// exactly the alphabet and lose nothing but the trailing bits, and a key the
// normaliser accepts must be canonical: decoding and encoding it gives it back,
// and the forms people write it in (lower case, in groups) normalise to it.
#include "fuzz_check.h"
#include "totp/base32.h"
#include "totp/setup_key.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

using mossgate::fuzz::require;
using mossgate::vault::Bytes;
using mossgate::vault::decodeBase32;
using mossgate::vault::normalizeSetupKey;

// A letter's position is its five-bit value: A is 0, Z is 25, 2 is 26 and 7 is 31. encodeBase32
// indexes by it, so the order matters.
constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

bool isBase32Letter(char c) {
  return alphabet.find(c) != std::string_view::npos;
}

/** RFC 4648 Base32 without padding: the inverse the service itself never needs. */
std::string encodeBase32(const Bytes& bytes) {
  std::string out;
  unsigned buffer = 0;
  unsigned bits = 0;
  for (const std::uint8_t byte : bytes) {
    // At most 4 bits are left over from the byte before, so 12 are ever pending and the 16-bit
    // mask only drops bits already written.
    buffer = ((buffer << 8U) | byte) & 0xFFFFU;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      out += alphabet[(buffer >> bits) & 0x1FU];
    }
  }
  // The bits left over are filled up with zeros on the right. Byte 0x66 gives 01100, "M", and
  // leaves 110, which becomes 11000, "Y".
  if (bits > 0)
    out += alphabet[(buffer << (5 - bits)) & 0x1FU];
  return out;
}

void checkDecoding(std::string_view text) {
  const auto decoded = decodeBase32(text);
  // True for empty text as well, so the decoder must accept that and return no bytes.
  const bool onlyLetters = std::all_of(text.begin(), text.end(), isBase32Letter);
  require(decoded.has_value() == onlyLetters, "Base32 decoding accepts exactly its alphabet");
  if (!decoded)
    return;
  require(decoded->size() == text.size() * 5 / 8, "every whole byte of the letters is decoded");
  const std::string again = encodeBase32(*decoded);
  // Only letters filled entirely by decoded bytes can be compared. "MZ" decodes to 0x66 and
  // encodes back as "MY", because Z's last two bits were dropped; here 1 * 8 / 5 = 1, so just the
  // "M" is compared.
  const std::size_t wholeLetters = decoded->size() * 8 / 5;
  require(again.compare(0, wholeLetters, text, 0, wholeLetters) == 0,
          "decoding then encoding gives back the letters that carry whole bytes");
  require(decodeBase32(again) == decoded, "encoded bytes decode to themselves");
}

void checkNormalising(std::string_view written) {
  // Matched character for character, dashes included, so a change of wording in the normaliser has
  // to be made here too.
  static constexpr std::array<std::string_view, 5> messages = {
      "Enter a Base32 authenticator setup key.",
      "Use a valid Base32 setup key (letters A–Z and digits 2–7).",
      "Use a valid Base32 setup key between 16 and 128 characters.",
      "The setup key has invalid Base32 padding bits. Check the full key.",
      "The setup key has invalid Base32 padding.",
  };
  const auto normal = normalizeSetupKey(written);
  if (!normal) {
    require(std::find(messages.begin(), messages.end(), normal.error().message) != messages.end(),
            "a refused key gets one of the client's own messages");
    return;
  }
  const std::string& key = normal.value();
  require(key.size() >= 16 && key.size() <= 128, "an accepted key has 16 to 128 letters");
  require(std::all_of(key.begin(), key.end(), isBase32Letter),
          "an accepted key is upper-case Base32 without padding");
  const auto bytes = decodeBase32(key);
  // This rules out lengths as well as stray trailing bits: 17 letters are 85 bits, which hold 10
  // whole bytes and encode back to only 16 letters.
  require(bytes.has_value() && encodeBase32(*bytes) == key,
          "an accepted key is canonical: decoding and encoding it gives it back");

  const auto again = normalizeSetupKey(key);
  require(again.ok() && again.value() == key, "normalising is idempotent");
  std::string grouped;
  for (std::size_t i = 0; i < key.size(); ++i) {
    // Spaces go between groups and never in front: "JBSWY3DP" is written as "jbsw y3dp". Digits
    // have no lower case and pass unchanged.
    if (i > 0 && i % 4 == 0)
      grouped += ' ';
    const char c = key[i];
    grouped += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const auto fromGroups = normalizeSetupKey(grouped);
  require(fromGroups.ok() && fromGroups.value() == key,
          "the key in lower case and groups of four normalises to the same key");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    // Both checks get the same raw bytes, and the second runs even when decoding refused them,
    // since the normaliser also takes forms that plain decoding does not.
    checkDecoding(text);
    checkNormalising(text);
  } catch (const std::exception& thrown) {
    std::fprintf(stderr, "setup-key handling threw: %s\n", thrown.what());
    std::abort();
  }
  return 0;
}
