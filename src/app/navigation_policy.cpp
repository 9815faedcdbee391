#include "app/navigation_policy.hpp"

#include "app/app_origin.hpp"

#include <algorithm>
#include <cctype>

namespace mossgate::app {
namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view blank = " \t";
  const auto start = text.find_first_not_of(blank);
  if (start == std::string_view::npos) {
    return {};
  }
  return text.substr(start, text.find_last_not_of(blank) - start + 1);
}

bool equals_ignoring_case(std::string_view left, std::string_view right) {
  return std::ranges::equal(left, right, [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

/// RFC 6266: a disposition type other than "inline", known or not (or
/// missing from a header that is there), is to be handled as "attachment",
/// that is, saved rather than shown.
bool asks_to_be_saved(std::string_view content_disposition) {
  if (trimmed(content_disposition).empty()) {
    return false;
  }
  const auto type = trimmed(content_disposition.substr(0, content_disposition.find(';')));
  return !equals_ignoring_case(type, "inline");
}

} // namespace

bool is_app_uri(std::string_view uri) {
  return origin_of(uri) == app_origin;
}

bool allow_navigation(const NavigationRequest& request) {
  if (request.kind != NavigationKind::load) {
    return false;
  }
  return is_app_uri(request.target) || (request.target == "about:blank" && request.current.empty());
}

bool allow_response(const NavigationResponse& response) {
  return is_app_uri(response.uri) && response.displayable &&
         !asks_to_be_saved(response.content_disposition);
}

} // namespace mossgate::app
