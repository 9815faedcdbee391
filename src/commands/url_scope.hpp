#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace mossgate::commands {

/// Which URLs a command may open: a URL must match an allow pattern and no deny
/// pattern. In a pattern, "*" stands for any run of characters (also none).
struct UrlScope {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

/// The scope of openUrlInBrowser: every https page on the product web site.
UrlScope site_scope(std::string_view site_host);

bool matches_pattern(std::string_view pattern, std::string_view text);

bool in_scope(const UrlScope& scope, std::string_view url);

} // namespace mossgate::commands
