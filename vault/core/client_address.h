// Who a client is, for counting: one host usually holds a whole IPv6 /64 and
// could otherwise change address per request to escape any per-client bound.
#pragma once

#include <string>
#include <string_view>

namespace mossgate::vault {

/** The key a client counts under: its IPv4 address (also when IPv4-mapped), or its IPv6 /64. */
std::string clientKey(std::string_view address);

} // namespace mossgate::vault
