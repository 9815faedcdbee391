#include "app/navigation_policy.hpp"

#include <gtest/gtest.h>

namespace mossgate::app {
namespace {

constexpr std::string_view app_page = "mossgate://localhost/index.html#/login";

TEST(NavigationPolicy, FollowsTheWindowOnlyToPagesOfTheAppOrigin) {
  struct Case {
    const char* target;
    bool allowed;
    const char* why;
  };
  const Case cases[] = {
      {"mossgate://localhost/index.html#/dashboard", true, "a new route is a new fragment"},
      {"mossgate://localhost/index.html", true, "the start page, reloaded"},
      {"mossgate://localhost/", true, "the root, which serves the start page"},
      {"mossgate://localhost", true, "the bare origin"},
      {"mossgate://localhost?reload=1#/login", true, "query and fragment play no part"},
      {"mossgate://localhost.evil/index.html", false, "a host that only begins alike"},
      {"mossgate://localhost@evil/index.html", false, "user name localhost on another host"},
      {"mossgate://x@localhost/index.html", false, "a user name: not how the origin is written"},
      {"mossgate://localhost:8080/index.html", false, "a port makes another origin"},
      {"mossgate://LOCALHOST/index.html", false, "opaque hosts keep their case: another origin"},
      {"mossgate://other/index.html", false, "another host of the scheme"},
      {"mossgate:///index.html", false, "no host"},
      {"mossgate:index.html", false, "no authority"},
      {"MOSSGATE://localhost/index.html", false,
       "WebKit lowercases the scheme before asking; the raw spelling is not the origin's"},
      {"https://example.com/", false, "the web"},
      {"http://127.0.0.1:8080/", false, "a loopback server"},
      {"http://localhost/index.html", false, "the same host on another scheme"},
      {"https://evil.example/mossgate://localhost", false, "the origin only in the path"},
      {"file:///etc/passwd", false, "local files"},
      {"data:text/html,<h1>hi</h1>", false, "a document of its own making"},
      {"javascript:alert(1)", false, "script in a URL"},
      {"blob:mossgate://localhost/5f0e6c1a-9b64-4a5d-8f5e-0c2a7d1b3e44", false,
       "the page's origin, but a URI the bridge would not serve"},
      {"about:blank", false, "a blank page once the UI is showing"},
      {"about:srcdoc", false, "a frame's inline document"},
      {"", false, "nothing"},
  };
  for (const auto& [target, allowed, why] : cases) {
    EXPECT_EQ(
        allow_navigation({.kind = NavigationKind::load, .target = target, .current = app_page}),
        allowed)
        << target << ": " << why;
  }
}

TEST(NavigationPolicy, AllowsABlankPageOnlyAsTheViewsFirst) {
  struct Case {
    const char* target;
    const char* current;
    bool allowed;
  };
  const Case cases[] = {
      {"about:blank", "", true},
      {"mossgate://localhost/index.html", "", true},
      {"about:blank", "about:blank", false},
      {"about:blank", "mossgate://localhost/", false},
      {"about:srcdoc", "", false},
      {"about:blank#x", "", false},
      {"https://example.com/", "", false},
      {"https://example.com/", "about:blank", false},
  };
  for (const auto& [target, current, allowed] : cases) {
    EXPECT_EQ(
        allow_navigation({.kind = NavigationKind::load, .target = target, .current = current}),
        allowed)
        << target << " from '" << current << "'";
  }
}

TEST(NavigationPolicy, OpensNoNewWindowEvenForTheAppItself) {
  for (const char* target :
       {"mossgate://localhost/index.html", "about:blank", "https://example.com/", ""}) {
    for (const char* current : {"", "mossgate://localhost/index.html"}) {
      EXPECT_FALSE(allow_navigation(
          {.kind = NavigationKind::new_window, .target = target, .current = current}))
          << target << " from '" << current << "'";
    }
  }
}

TEST(NavigationPolicy, ShowsOnlyResponsesOfTheAppThatAreNotToBeSaved) {
  struct Case {
    const char* uri;
    bool displayable;
    const char* content_disposition;
    bool allowed;
  };
  const Case cases[] = {
      {"mossgate://localhost/index.html", true, "", true},
      {"mossgate://localhost/index.html", true, "inline", true},
      {"mossgate://localhost/index.html", true, " INLINE ; filename=\"a.html\"", true},
      {"mossgate://localhost/index.html", false, "", false},
      {"mossgate://localhost/codes.txt", true, "attachment", false},
      {"mossgate://localhost/codes.txt", true, "attachment; filename=\"codes.txt\"", false},
      {"mossgate://localhost/codes.txt", true, "\tAttachment;filename=codes.txt", false},
      // RFC 6266: a type the reader does not know is handled as "attachment".
      {"mossgate://localhost/codes.txt", true, "form-data; name=x", false},
      {"mossgate://localhost/codes.txt", true, "; filename=codes.txt", false},
      {"http://127.0.0.1:8080/index.html", true, "", false},
      {"mossgate://other/index.html", true, "", false},
      {"blob:mossgate://localhost/5f0e", true, "", false},
      {"", true, "", false},
  };
  for (const auto& [uri, displayable, disposition, allowed] : cases) {
    EXPECT_EQ(allow_response(
                  {.uri = uri, .displayable = displayable, .content_disposition = disposition}),
              allowed)
        << uri << " displayable " << displayable << " '" << disposition << "'";
  }
}

} // namespace
} // namespace mossgate::app
