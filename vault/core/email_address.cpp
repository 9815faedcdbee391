#include "core/email_address.h"

#include <cstdint>
#include <new>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>

namespace mossgate::vault {

// The provider lower-cases with JavaScript's toLowerCase, which is ICU's
// root-locale lower-casing: "İ" becomes "i" with a combining dot above, a
// capital sigma ending a word becomes "ς", and nothing is normalised, so
// "ß" and "ss", or a precomposed and a decomposed "é", stay apart. A
// character-by-character towlower agrees with neither of the first two.
std::string foldEmailAddress(std::string_view address) {
  std::string folded;
  const auto length = static_cast<int32_t>(address.size());
  icu::StringByteSink<std::string> sink(&folded, length);
  UErrorCode status = U_ZERO_ERROR;
  // "" is the root locale; the process's default would fold "I" to "ı" under Turkish.
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(address.data(), length), sink, nullptr, status);
  // With no options, no edits to record and an address for input, only a lack of memory fails it.
  if (U_FAILURE(status))
    throw std::bad_alloc();
  return folded;
}

} // namespace mossgate::vault
