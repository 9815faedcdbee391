// Base64url (RFC 4648 §5), the encoding of a JWT's three parts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mossgate::vault {

/** The bytes of Base64url text; padding is optional but, when present, ends the text. */
std::optional<std::string> decodeBase64Url(std::string_view text);

} // namespace mossgate::vault
