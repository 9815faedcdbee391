/*
 * Writes a count in decimal with commas between groups of three digits.
 */
#include "service/vault_limits.h"

namespace mossgate::vault {

std::string groupedCount(std::size_t count) {
  const std::string digits = std::to_string(count);
  std::string grouped;
  for (std::size_t at = 0; at < digits.size(); ++at) {
    // For 1000, three digits remain at index 1.
    if (at > 0 && (digits.size() - at) % 3 == 0)
      grouped.push_back(',');
    grouped.push_back(digits[at]);
  }
  return grouped;
}

} // namespace mossgate::vault
