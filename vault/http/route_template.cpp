/*
 * Walks a route template and a path side by side, cutting one segment off each per turn, and
 * matches only when both run out together. The path "/a/" therefore does not match the template
 * "/a": a lone "/" is left over.
 */
#include "http/route_template.h"

namespace mossgate::vault {
namespace {

constexpr std::string_view parameter = ":id";

/** The next segment of `text` after its leading "/", and the rest after it. */
std::string_view takeSegment(std::string_view& text) {
  // The caller makes sure that `text` is not empty, as the first character is dropped unread.
  // "/a/b" yields "a" and leaves "/b".
  text.remove_prefix(1);
  const auto end = text.find('/');
  const std::string_view segment = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end);
  return segment;
}

} // namespace

std::optional<std::string> matchRoute(std::string_view routeTemplate, std::string_view path) {
  std::string id;
  while (!routeTemplate.empty()) {
    if (path.empty() || path.front() != '/')
      return std::nullopt;
    const std::string_view expected = takeSegment(routeTemplate);
    const std::string_view actual = takeSegment(path);
    if (expected == parameter) {
      if (actual.empty())
        return std::nullopt;
      id = actual;
    } else if (expected != actual) {
      return std::nullopt;
    }
  }
  if (!path.empty())
    return std::nullopt;
  return id;
}

} // namespace mossgate::vault
