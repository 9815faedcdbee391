#include "bundle/content_type.hpp"

#include <gtest/gtest.h>

namespace mossgate::bundle {
namespace {

TEST(ContentType, FollowsTheFileKind) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-Bm0i9czv.js", "text/javascript"},
      {"/assets/index-CD8lpsCP.css", "text/css"},
      {"/assets/dm-sans-latin-400-normal-CW0RaeGs.woff2", "font/woff2"},
      {"/assets/dm-sans-latin-400-normal-BwCSEQnW.woff", "font/woff"},
      {"/assets/mark.svg", "image/svg+xml"},
      {"/assets/data.bin", "application/octet-stream"},
      {"/assets/html", "application/octet-stream"},
  };
  for (const auto& [key, type] : cases)
    EXPECT_EQ(content_type_for(key), type) << key;
  EXPECT_TRUE(is_html_document("/index.html"));
  EXPECT_FALSE(is_html_document("/assets/index.js"));
}

} // namespace
} // namespace mossgate::bundle
