// A range of IP addresses written as CIDR ("192.0.2.0/24", "2001:db8::/32",
// or one address alone). IPv4 addresses are held IPv4-mapped, so that a range
// written in either family matches the client however its socket reports it.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace mossgate::vault {

using Ipv6Bytes = std::array<unsigned char, 16>;

/** An IPv4 or IPv6 address as 16 bytes (IPv4 mapped), or nothing for other text. */
std::optional<Ipv6Bytes> parseIpAddress(std::string_view text);

class AddressRange {
public:
  /** "ADDRESS/BITS" or "ADDRESS", or nothing when malformed. */
  static std::optional<AddressRange> parse(std::string_view cidr);

  [[nodiscard]] bool contains(const Ipv6Bytes& address) const;

private:
  AddressRange(Ipv6Bytes network, unsigned prefixBits) : network_(network), bits_(prefixBits) {}

  Ipv6Bytes network_;
  unsigned bits_;
};

} // namespace mossgate::vault
