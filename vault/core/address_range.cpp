/*
 * Parses IP addresses and CIDR ranges into one 16-byte form and tests membership by comparing
 * prefix bits. IPv4 is held as IPv4-mapped IPv6 (::ffff:a.b.c.d), so one comparison serves both
 * families.
 */
#include "core/address_range.h"

#include <arpa/inet.h>
#include <charconv>
#include <string>

namespace mossgate::vault {
namespace {

constexpr unsigned ipv4MappedBits = 96;

} // namespace

std::optional<Ipv6Bytes> parseIpAddress(std::string_view text) {
  // inet_pton reads a NUL-terminated string; an address is short.
  if (text.empty() || text.size() > INET6_ADDRSTRLEN)
    return std::nullopt;
  const std::string copy(text);
  Ipv6Bytes bytes{};
  std::array<unsigned char, 4> ipv4{};
  if (::inet_pton(AF_INET, copy.c_str(), ipv4.data()) == 1) {
    bytes[10] = 0xff;
    bytes[11] = 0xff;
    std::copy(ipv4.begin(), ipv4.end(), bytes.begin() + 12);
    return bytes;
  }
  if (::inet_pton(AF_INET6, copy.c_str(), bytes.data()) == 1)
    return bytes;
  return std::nullopt;
}

std::optional<AddressRange> AddressRange::parse(std::string_view cidr) {
  const auto slash = cidr.find('/');
  const std::string_view addressText = cidr.substr(0, slash);
  const auto address = parseIpAddress(addressText);
  if (!address)
    return std::nullopt;
  const bool ipv4 = addressText.find(':') == std::string_view::npos;
  const unsigned familyBits = ipv4 ? 32 : 128;
  unsigned bits = familyBits;
  if (slash != std::string_view::npos) {
    const std::string_view bitsText = cidr.substr(slash + 1);
    const auto* end = bitsText.data() + bitsText.size();
    const auto [ptr, ec] = std::from_chars(bitsText.data(), end, bits);
    if (bitsText.empty() || ec != std::errc() || ptr != end || bits > familyBits)
      return std::nullopt;
  }
  if (ipv4)
    bits += ipv4MappedBits;
  Ipv6Bytes network = *address;
  for (unsigned bit = bits; bit < 128; ++bit)
    network[bit / 8] &= static_cast<unsigned char>(~(0x80U >> (bit % 8)));
  return AddressRange(network, bits);
}

bool AddressRange::contains(const Ipv6Bytes& address) const {
  for (unsigned bit = 0; bit < bits_; ++bit) {
    const auto mask = static_cast<unsigned char>(0x80U >> (bit % 8));
    if ((address[bit / 8] & mask) != (network_[bit / 8] & mask))
      return false;
  }
  return true;
}

} // namespace mossgate::vault
