// How events name a number of accounts: "1 account", "0 accounts", "12 accounts".
#pragma once

#include <cstddef>
#include <string>

namespace mossgate::vault {

inline std::string accountCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " account" : " accounts");
}

} // namespace mossgate::vault
