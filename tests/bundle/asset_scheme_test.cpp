#include "platform/gtk/asset_scheme.hpp"

#include <gtest/gtest.h>

namespace mossgate::platform::gtk {
namespace {

const AssetSource source{.table = &bundle::embedded_assets(),
                         .base_policy = "default-src 'self'; script-src 'self'"};

TEST(AssetScheme, AnswersTheAppHostExactlyAsTheAssetHandler) {
  std::vector<std::string> uris{
      "mossgate://localhost/",
      "mossgate://localhost",
      "mossgate://localhost/index.html#/login",
      "mossgate://localhost/dashboard?x=1",
      "mossgate://localhost/assets/missing.js",
  };
  for (const auto& asset : source.table->assets) {
    uris.push_back("mossgate://localhost" + std::string(asset.key));
  }
  for (const auto& uri : uris) {
    const auto expected = bundle::serve_asset(*source.table, source.base_policy, uri);
    const auto answer = answer_scheme_request(source, uri);
    EXPECT_EQ(answer.status, expected.status) << uri;
    EXPECT_EQ(answer.content_type, expected.content_type) << uri;
    EXPECT_EQ(answer.headers, expected.headers) << uri;
    EXPECT_EQ(answer.body, expected.body) << uri;
  }
}

TEST(AssetScheme, AnswersEveryOtherHostOfTheSchemeWithNotFound) {
  const char* const uris[] = {
      "mossgate://other/index.html",
      "mossgate://localhost.evil/index.html",
      "mossgate://LOCALHOST/index.html",
      "mossgate://x@localhost/index.html",
      "mossgate://localhost@evil/index.html",
      "mossgate://localhost:8080/index.html",
      "mossgate:///index.html",
      "mossgate:index.html",
      "",
  };
  for (const char* uri : uris) {
    const auto answer = answer_scheme_request(source, uri);
    EXPECT_EQ(answer.status, 404) << uri;
    EXPECT_EQ(answer.content_type, "text/plain") << uri;
    EXPECT_TRUE(answer.headers.empty()) << uri;
    EXPECT_EQ(answer.body, "Not found") << uri;
  }
}

} // namespace
} // namespace mossgate::platform::gtk
