// Connection places per client and in all, and what counts as one client.
#include "core/client_address.h"
#include "http/client_places.h"

#include <gtest/gtest.h>
#include <vector>

namespace mossgate::vault {
namespace {

TEST(ClientPlaces, HoldsEachClientToItsShareAndAllToTheTotal) {
  // Two places for each client and three in all.
  ClientPlaces limits(2, 3);
  int released = 0;
  limits.onRelease([&] { ++released; });
  // A place is held for as long as its ticket lives, so the tickets are kept here. An empty
  // optional is a refusal.
  std::vector<std::optional<ClientPlaces::Ticket>> held;
  held.push_back(limits.admit("a"));
  held.push_back(limits.admit("a"));
  EXPECT_FALSE(limits.admit("a")) << "a third from one client";
  held.push_back(limits.admit("b"));
  EXPECT_TRUE(held[0] && held[1] && held[2]);
  EXPECT_TRUE(limits.full());
  EXPECT_FALSE(limits.admit("c")) << "a fourth in all";
  // A refused client leaves no count behind.
  EXPECT_EQ(limits.heldBy("c"), 0U);

  // Destroying the ticket gives the place back and runs the callback once.
  held[0].reset();
  EXPECT_EQ(released, 1);
  EXPECT_FALSE(limits.full());
  EXPECT_EQ(limits.heldBy("a"), 1U);
  EXPECT_TRUE(limits.admit("a")) << "a's place is free again";
}

TEST(ClientPlaces, CountsAnIpv6HostByItsSlash64) {
  EXPECT_EQ(clientKey("192.0.2.7"), "192.0.2.7");
  EXPECT_EQ(clientKey("::ffff:192.0.2.7"), "192.0.2.7");
  // The first four groups are kept, so the two addresses ending in aaaa::1 and bbbb::9 count as
  // one client. An IPv4 address written as IPv6 counts as plain IPv4.
  EXPECT_EQ(clientKey("2001:db8:1:2:aaaa::1"), "2001:db8:1:2::/64");
  EXPECT_EQ(clientKey("2001:db8:1:2:bbbb::9"), clientKey("2001:db8:1:2:aaaa::1"));
  EXPECT_NE(clientKey("2001:db8:1:3::1"), clientKey("2001:db8:1:2::1"));
  EXPECT_EQ(clientKey("::1"), "::/64");
  EXPECT_NE(clientKey("::1"), clientKey("127.0.0.1"));
  EXPECT_EQ(clientKey(""), "");
}

} // namespace
} // namespace mossgate::vault
