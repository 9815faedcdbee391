#include "commands/url_scope.hpp"

#include <gtest/gtest.h>

namespace mossgate::commands {
namespace {

struct PatternCase {
  const char* pattern;
  const char* text;
  bool matches;
};

TEST(UrlScope, WildcardMatchesAnyRemainingText) {
  const PatternCase cases[] = {
      {"https://a.example/*", "https://a.example/", true},
      {"https://a.example/*", "https://a.example/privacy?x=1#top", true},
      {"https://a.example/*", "https://a.example", false},
      {"https://a.example/*", "https://a.example.evil/", false},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"*", "", true},
      {"abc", "abcd", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matches_pattern(c.pattern, c.text), c.matches) << c.pattern << " vs " << c.text;
  }
}

TEST(UrlScope, SiteScopeAllowsOnlyHttpsPagesOnTheSiteHost) {
  const UrlScope scope = site_scope("site.example");
  const std::pair<const char*, bool> cases[] = {
      {"https://site.example/privacy", true},
      {"https://site.example/support?topic=a#b", true},
      {"http://site.example/privacy", false},
      {"https://site.example:8443/privacy", false},
      {"https://user@site.example/privacy", false},
      {"https://user:secret@site.example/privacy", false},
      {"https://site.example.evil.example/privacy", false},
      {"https://evil.example/?https://site.example/", false},
      {"mailto:help@site.example", false},
      {"file:///etc/passwd", false},
      {"", false},
  };
  for (const auto& [url, allowed] : cases)
    EXPECT_EQ(in_scope(scope, url), allowed) << url;
}

TEST(UrlScope, DenyPatternsWinOverAllowPatterns) {
  const UrlScope scope{.allow = {"https://site.example/*"}, .deny = {"*/private*"}};
  EXPECT_TRUE(in_scope(scope, "https://site.example/public"));
  EXPECT_FALSE(in_scope(scope, "https://site.example/private/page"));
}

} // namespace
} // namespace mossgate::commands
