// How much one person may put on the service, so that nobody can burden the
// store, or other people's dashboards, without bound.
#pragma once

#include <cstddef>
#include <string>

namespace mossgate::vault {

struct VaultLimits {
  std::size_t maxAccounts = 1000; // own accounts per person (--max-accounts)
  std::size_t maxMembers = 50;    // people one account is shared with
};

/** A count as the messages show it: "1,000". */
std::string groupedCount(std::size_t count);

} // namespace mossgate::vault
