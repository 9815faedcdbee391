// Request targets as clients send them: escapes, "+" in the path and in the
// query, empty and repeated parameters, and escapes that are not escapes.
#include "http/request_target.h"

#include <gtest/gtest.h>

namespace mossgate::vault {
namespace {

TEST(RequestTarget, DecodesThePathButLeavesItsPlusSigns) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/api/accounts", "/api/accounts"}, {"/api/accounts/a%62c/code", "/api/accounts/abc/code"},
      {"/api/a+b", "/api/a+b"},           {"/api/a%2Fb", "/api/a/b"},
      {"/api/%zz%4", "/api/%zz%4"},       {"/api/%", "/api/%"},
  };
  for (const auto& [target, path] : cases)
    EXPECT_EQ(parseTarget(target).path, path) << target;
}

TEST(RequestTarget, ReadsTheFirstValueOfAQueryParameter) {
  const auto target = parseTarget("/api/accounts?a=1&&includeCodes=true&includeCodes=false&b");
  EXPECT_EQ(target.path, "/api/accounts");
  EXPECT_EQ(target.param("includeCodes"), "true");
  EXPECT_EQ(target.param("b"), "");
  EXPECT_EQ(target.param("missing"), "");
  EXPECT_EQ(parseTarget("/x?name=a+b%20c%3D").param("name"), "a b c=");
  EXPECT_EQ(parseTarget("/x?in%63ludeCodes=true").param("includeCodes"), "true");
}

} // namespace
} // namespace mossgate::vault
