#include "bundle/content_security_policy.hpp"

#include <array>
#include <build_profile.hpp>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace mossgate::bundle {
namespace {

TEST(ContentSecurityPolicy, AppendsDocumentHashesToScriptSrcOnly) {
  const std::array<std::string_view, 2> hashes{"sha256-one=", "sha256-two="};
  EXPECT_EQ(document_policy("default-src 'self'; script-src 'self'; style-src 'self'", hashes),
            "default-src 'self'; script-src 'self' 'sha256-one=' 'sha256-two='; style-src 'self'");
  EXPECT_EQ(document_policy("script-src 'self'; default-src 'self'", hashes),
            "script-src 'self' 'sha256-one=' 'sha256-two='; default-src 'self'");
  EXPECT_EQ(document_policy("default-src 'self'; script-src 'self'", {}),
            "default-src 'self'; script-src 'self'");
  EXPECT_EQ(document_policy("default-src 'self'", hashes), "default-src 'self'");
}

TEST(ContentSecurityPolicy, CompiledTextIsTheGeneratedPolicyInTheFixedOrder) {
  std::ifstream file(MOSSGATE_POLICY_FILE);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(build_profile::content_security_policy, text.str());

  const std::string_view policy = build_profile::content_security_policy;
  const char* order[] = {"default-src 'self'; ",
                         "script-src 'self'; ",
                         "style-src 'self' 'unsafe-inline'; ",
                         "img-src 'self' data: blob:; ",
                         "media-src 'self' blob:; ",
                         "font-src 'self'; ",
                         "connect-src 'self' ipc: http://ipc.localhost ",
                         "; object-src 'none'; ",
                         "base-uri 'self'; ",
                         "form-action 'none'; ",
                         "frame-src 'none'"};
  std::size_t at = 0;
  for (const char* part : order) {
    const auto found = policy.find(part, at);
    ASSERT_NE(found, std::string_view::npos) << part;
    at = found;
  }
  EXPECT_TRUE(policy.ends_with("frame-src 'none'"));
}

} // namespace
} // namespace mossgate::bundle
