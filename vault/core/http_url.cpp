/*
 * Checks and splits a URL from left to right: scheme, then path, then the authority between them,
 * which yields host and port. Each step relies on the ones before it having refused what it cannot
 * handle, and the first failure ends parsing with a message. The characters of a host are checked,
 * but not whether it forms a real address or name.
 */
#include "core/http_url.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace mossgate::vault {
namespace {

// The number must fill the whole text, so "80a" fails. A value too large for int fails through the
// error code, and a negative one through the range.
bool isPort(std::string_view text) {
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return !text.empty() && text.front() != '+' && error == std::errc() &&
         end == text.data() + text.size() && port >= 1 && port <= 65535;
}

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.';
}

bool isIpv6Character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
         c == '.';
}

} // namespace

Result<HttpUrl> parseHttpUrl(std::string_view text) {
  HttpUrl url;
  const auto schemeEnd = text.find("://");
  url.scheme = std::string(text.substr(0, schemeEnd));
  if (schemeEnd == std::string_view::npos || (url.scheme != "http" && url.scheme != "https"))
    return fail("not an http or https URL");
  const std::string_view rest = text.substr(schemeEnd + 3);
  if (rest.find_first_of("?# \t\r\n\\") != std::string_view::npos)
    return fail("a URL with a query, a fragment or white space");
  const auto pathAt = rest.find('/');
  const std::string_view authority = rest.substr(0, pathAt);
  // Google's own certificate path holds an '@'; in the authority it would name a user.
  if (authority.find('@') != std::string_view::npos)
    return fail("a URL with a user");
  url.path = pathAt == std::string_view::npos ? std::string() : std::string(rest.substr(pathAt));

  // "[v6]" or "name", then ":port" or nothing.
  const bool bracketed = authority.starts_with('[');
  // A bracketed host ends at ']' because the address itself contains colons.
  const auto hostEnd = bracketed ? authority.find(']') : authority.find(':');
  if (bracketed && hostEnd == std::string_view::npos)
    return fail("an IPv6 host without its closing bracket");
  const std::string_view host =
      bracketed ? authority.substr(1, hostEnd - 1) : authority.substr(0, hostEnd);
  // Leaves the colon in place for the port check. "[::1]:8443" has hostEnd 4, host "::1" and
  // ":8443" after it; "a.org:80" has hostEnd 5 and ":80".
  const std::string_view afterHost = hostEnd == std::string_view::npos
                                         ? std::string_view()
                                         : authority.substr(hostEnd + (bracketed ? 1 : 0));
  if (host.empty() || !std::ranges::all_of(host, bracketed ? isIpv6Character : isNameCharacter))
    return fail("a URL without a valid host");
  if (!afterHost.empty() && !(afterHost.front() == ':' && isPort(afterHost.substr(1))))
    return fail("a port that is not 1 to 65535");
  url.host = std::string(host);
  // Built from the authority, so the brackets and port that host lacks are kept here.
  url.origin = url.scheme + "://" + std::string(authority);
  return url;
}

} // namespace mossgate::vault
