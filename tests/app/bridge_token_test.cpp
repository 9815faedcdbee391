/*
 * Checks that equally seeded generators give the same token of 32 lowercase hex digits, and that
 * drawing again from one generator gives another.
 */
#include "app/bridge_token.hpp"

#include <gtest/gtest.h>

namespace mossgate::app {
namespace {

TEST(BridgeToken, IsThirtyTwoHexDigitsFromTheGivenRandomSource) {
  std::mt19937 pinned(7);
  std::mt19937 same(7);
  const std::string token = bridge_token(pinned);
  EXPECT_EQ(token.size(), 32U);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(token, bridge_token(same));
  EXPECT_NE(token, bridge_token(pinned));
}

} // namespace
} // namespace mossgate::app
