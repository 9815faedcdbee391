#include "bundle/asset_handler.hpp"

#include <array>
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mossgate::bundle {
namespace {

std::vector<unsigned char> compress(const std::string& text) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

/// A small table like the UI build's, compressed at test time.
class AssetHandlerTest : public ::testing::Test {
protected:
  const std::string page = "<!doctype html><title>start</title>";
  const std::string script = "console.log('main');";
  const std::string style = "body{color:red}";
  const std::string font = std::string("wOF2\0\1\2", 7);
  const std::vector<unsigned char> page_data = compress(page);
  const std::vector<unsigned char> script_data = compress(script);
  const std::vector<unsigned char> style_data = compress(style);
  const std::vector<unsigned char> font_data = compress(font);
  const std::array<Asset, 4> assets{{
      {"/assets/font-A.woff2", font_data, font.size()},
      {"/assets/index-B.js", script_data, script.size()},
      {"/assets/index-C.css", style_data, style.size()},
      {"/index.html", page_data, page.size()},
  }};
  const std::array<std::string_view, 1> page_hashes{"sha256-abc="};
  const std::array<DocumentHashes, 1> documents{{{"/index.html", page_hashes}}};
  const AssetTable table{assets, documents};
  static constexpr std::string_view policy = "default-src 'self'; script-src 'self'";
};

TEST_F(AssetHandlerTest, SelectsTheFileByPathAloneAndFallsBackToTheStartPage) {
  const std::pair<const char*, const std::string*> cases[] = {
      {"mossgate://localhost/", &page},
      {"mossgate://localhost", &page},
      {"mossgate://localhost/index.html", &page},
      {"mossgate://localhost/dashboard", &page},
      {"mossgate://localhost/missing.js", &page},
      {"mossgate://localhost/?q=1#frag", &page},
      {"mossgate://localhost/assets/index-B.js?v=2#top", &script},
      {"mossgate://localhost/assets/index-C.css", &style},
      {"mossgate://localhost/assets/font-A.woff2", &font},
      {"mossgate://localhost/assets", &page},
      {"mossgate://localhost/assets/index-B.js/", &page},
  };
  for (const auto& [uri, body] : cases) {
    const auto response = serve_asset(table, policy, uri);
    EXPECT_EQ(response.status, 200) << uri;
    EXPECT_EQ(response.body, *body) << uri;
  }
}

TEST_F(AssetHandlerTest, SendsThePolicyWithDocumentHashesOnHtmlDocumentsOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"mossgate://localhost/", "text/html"},
      {"mossgate://localhost/assets/index-B.js", "text/javascript"},
      {"mossgate://localhost/assets/index-C.css", "text/css"},
      {"mossgate://localhost/assets/font-A.woff2", "font/woff2"},
  };
  for (const auto& [uri, type] : cases) {
    const auto response = serve_asset(table, policy, uri);
    EXPECT_EQ(response.content_type, type) << uri;
    const bool html = std::string_view(type) == "text/html";
    ASSERT_EQ(response.headers.size(), html ? 1U : 0U) << uri;
    if (html) {
      EXPECT_EQ(response.headers[0].first, "Content-Security-Policy");
      EXPECT_EQ(response.headers[0].second, "default-src 'self'; script-src 'self' 'sha256-abc='");
    }
  }
}

TEST_F(AssetHandlerTest, ExpandsEveryRequestAfresh) {
  const auto first = serve_asset(table, policy, "mossgate://localhost/assets/index-B.js");
  const auto second = serve_asset(table, policy, "mossgate://localhost/assets/index-B.js");
  EXPECT_EQ(first.body, script);
  EXPECT_EQ(second.body, script);
  EXPECT_NE(first.body.data(), second.body.data());
}

TEST_F(AssetHandlerTest, ReportsDamagedDataInsteadOfServingIt) {
  const std::array<unsigned char, 3> garbage{1, 2, 3};
  const std::array<Asset, 1> damaged{{{"/index.html", garbage, 40}}};
  const auto response = serve_asset({damaged, {}}, policy, "mossgate://localhost/");
  EXPECT_EQ(response.status, 500);
  EXPECT_TRUE(response.headers.empty());
}

TEST(RequestPath, DropsSchemeAuthorityQueryAndFragment) {
  const std::pair<const char*, const char*> cases[] = {
      {"mossgate://localhost/a/b.js?x=1#y", "/a/b.js"},
      {"mossgate://localhost", ""},
      {"mossgate://localhost?x", ""},
      {"/plain/path#f", "/plain/path"},
  };
  for (const auto& [uri, path] : cases)
    EXPECT_EQ(request_path(uri), path) << uri;
}

} // namespace
} // namespace mossgate::bundle
