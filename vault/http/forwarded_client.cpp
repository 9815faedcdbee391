#include "http/forwarded_client.h"

#include "core/text.h"

#include <algorithm>

namespace mossgate::vault {
namespace {

/** Every entry of the fields, in order. */
std::vector<std::string_view> entriesOf(const std::vector<std::string_view>& fields) {
  std::vector<std::string_view> entries;
  for (std::string_view field : fields) {
    for (;;) {
      const auto comma = field.find(',');
      entries.push_back(trimHttpSpace(field.substr(0, comma)));
      if (comma == std::string_view::npos)
        break;
      field.remove_prefix(comma + 1);
    }
  }
  return entries;
}

} // namespace

bool TrustedProxies::trusts(std::string_view address) const {
  const auto bytes = parseIpAddress(address);
  return bytes &&
         std::ranges::any_of(ranges_, [&](const auto& range) { return range.contains(*bytes); });
}

std::string TrustedProxies::clientOf(std::string_view peer,
                                     const std::vector<std::string_view>& forwardedFor) const {
  if (ranges_.empty() || forwardedFor.empty())
    return std::string(peer);
  const auto entries = entriesOf(forwardedFor);
  std::string_view client = peer;
  for (auto entry = entries.rbegin(); entry != entries.rend() && trusts(client); ++entry) {
    // A trusted hop that passed on something other than an address is
    // itself the last address anyone vouches for.
    if (!parseIpAddress(*entry))
      break;
    client = *entry;
  }
  return std::string(client);
}

} // namespace mossgate::vault
