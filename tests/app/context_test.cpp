#include "app/context.hpp"

#include <gtest/gtest.h>

namespace mossgate::app {
namespace {

TEST(Context, BuildsOnItsOwnThreadWithTheMainWindowAndItsParts) {
  const auto context = build_context_on_large_stack();
  ASSERT_TRUE(context.ok()) << context.error();
  const AppContext& built = context.value();
  ASSERT_EQ(built.windows.size(), 1U);
  EXPECT_EQ(built.windows[0].label, "main");
  EXPECT_EQ(built.window_icon.size(), 4096U);
  EXPECT_EQ(built.bridge_token.size(), 32U);
  EXPECT_EQ(built.metadata.identifier, "com.quillmarsh.mossgate");
  EXPECT_NE(built.assets, nullptr);
  EXPECT_TRUE(built.content_security_policy.starts_with("default-src 'self'; "));
}

TEST(Context, EveryLaunchHasItsOwnBridgeToken) {
  const auto first = build_context();
  const auto second = build_context();
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first.value().bridge_token, second.value().bridge_token);
}

} // namespace
} // namespace mossgate::app
