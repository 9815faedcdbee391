#include "app/app_origin.hpp"

#include <gtest/gtest.h>

namespace mossgate::app {
namespace {

TEST(AppOrigin, OriginOfTakesSchemeAndAuthorityOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"mossgate://localhost/index.html", "mossgate://localhost"},
      {"mossgate://localhost", "mossgate://localhost"},
      {"mossgate://localhost?x#y", "mossgate://localhost"},
      {"https://evil.example:8443/a/b", "https://evil.example:8443"},
      {"about:blank", ""},
      {"", ""},
      {"mossgate:///path", ""},
  };
  for (const auto& [uri, origin] : cases)
    EXPECT_EQ(origin_of(uri), origin) << uri;
}

} // namespace
} // namespace mossgate::app
