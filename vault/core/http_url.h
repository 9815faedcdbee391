// An http or https URL as the service's settings name one: scheme, host,
// optional port and path, nothing else (no user, query or fragment).
#pragma once

#include "core/result.h"

#include <string>
#include <string_view>

namespace mossgate::vault {

struct HttpUrl {
  std::string scheme; // "http" or "https"
  std::string host;   // an IPv6 address without its brackets
  std::string origin; // "scheme://authority", as an HTTP client takes it
  std::string path;   // "" or starting with '/'
};

/** Splits `text`; refuses anything but such a URL. */
Result<HttpUrl> parseHttpUrl(std::string_view text);

} // namespace mossgate::vault
