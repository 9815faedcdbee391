// The address a request comes from when it passes reverse proxies. The
// socket's peer is then the nearest proxy; each proxy appends the address it
// received the request from to X-Forwarded-For. Reading that list from the
// right while the hop that wrote an entry is trusted finds the first address
// no trusted proxy vouches for; entries further left were written by the
// client itself and are never believed.
#pragma once

#include "core/address_range.h"

#include <string>
#include <string_view>
#include <vector>

namespace mossgate::vault {

class TrustedProxies {
public:
  explicit TrustedProxies(std::vector<AddressRange> ranges) : ranges_(std::move(ranges)) {}

  [[nodiscard]] bool trusts(std::string_view address) const;
  /**
   * The client of a request that arrived from `peer` carrying these
   * X-Forwarded-For field values (in the order received).
   */
  [[nodiscard]] std::string clientOf(std::string_view peer,
                                     const std::vector<std::string_view>& forwardedFor) const;

private:
  std::vector<AddressRange> ranges_;
};

} // namespace mossgate::vault
