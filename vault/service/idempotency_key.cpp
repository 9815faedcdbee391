/*
 * Checks a key's length, then its characters by plain comparison; emptiness needs its own test
 * because all_of accepts an empty range.
 */
#include "service/idempotency_key.h"

#include <algorithm>

namespace mossgate::vault {

bool validIdempotencyKey(std::string_view key) {
  const auto allowed = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  };
  return !key.empty() && key.size() <= 128 && std::ranges::all_of(key, allowed);
}

} // namespace mossgate::vault
