// Text rules shared by the request checks: lengths in UTF-16 code units (the
// unit the client's text fields count in), white space and control characters
// as the client defines them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mossgate::vault {

/** Code points of valid UTF-8 text (the JSON parser has already checked it). */
std::vector<char32_t> decodeUtf8(std::string_view text);
std::string encodeUtf8(const std::vector<char32_t>& codePoints);

/** Length in UTF-16 code units. */
std::size_t utf16Length(std::string_view text);

/** Tab, line breaks, space, no-break space, U+FEFF, U+2028/2029 and every Zs. */
bool isWhiteSpace(char32_t c);
/** U+0000 to U+001F and U+007F. */
bool isControl(char32_t c);
bool hasControl(std::string_view text);

/** Removes white space at both ends. */
std::string trimWhiteSpace(std::string_view text);
/** Removes HTTP's optional white space (spaces and tabs) at both ends of a header's part. */
std::string_view trimHttpSpace(std::string_view text);

} // namespace mossgate::vault
