#include "core/client_address.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>

namespace mossgate::vault {

std::string clientKey(std::string_view address) {
  const std::string text(address);
  std::array<unsigned char, 16> bytes{};
  if (::inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1)
    return text; // IPv4 (or anything else) counts as itself
  // ::ffff:a.b.c.d is an IPv4 client reaching an IPv6 socket.
  const std::array<unsigned char, 12> mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::equal(mapped.begin(), mapped.end(), bytes.begin())) {
    std::array<char, INET_ADDRSTRLEN> ipv4{};
    ::inet_ntop(AF_INET, bytes.data() + 12, ipv4.data(), ipv4.size());
    return ipv4.data();
  }
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  std::array<char, INET6_ADDRSTRLEN> prefix{};
  ::inet_ntop(AF_INET6, bytes.data(), prefix.data(), prefix.size());
  return std::string(prefix.data()) + "/64";
}

} // namespace mossgate::vault
