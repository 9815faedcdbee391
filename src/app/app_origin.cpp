/*
 * Cuts a URI down to its scheme and authority, as a view into the caller's text.
 */
#include "app/app_origin.hpp"

namespace mossgate::app {

std::string_view origin_of(std::string_view uri) {
  const auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) {
    return {};
  }
  const auto authority_start = scheme_end + 3;
  // This is npos when nothing follows the authority, and substr then keeps the whole URI.
  const auto authority_end = uri.find_first_of("/?#", authority_start);
  if (authority_end == authority_start) {
    return {};
  }
  return uri.substr(0, authority_end);
}

} // namespace mossgate::app
