#include "commands/url_scope.hpp"

#include <algorithm>

namespace mossgate::commands {

UrlScope site_scope(std::string_view site_host) {
  // The "/" right after the host ends the authority, so no user name, password
  // or port can hide in front of the wildcard.
  return {.allow = {"https://" + std::string(site_host) + "/*"}, .deny = {}};
}

bool matches_pattern(std::string_view pattern, std::string_view text) {
  // Greedy wildcard matching with one back-tracking point: linear in practice.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

bool in_scope(const UrlScope& scope, std::string_view url) {
  const auto matches = [url](const std::string& pattern) { return matches_pattern(pattern, url); };
  return std::ranges::any_of(scope.allow, matches) && std::ranges::none_of(scope.deny, matches);
}

} // namespace mossgate::commands
