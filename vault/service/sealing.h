// Associated data for sealed values: the record's id, with the kind of value
// in front so that a setup key and login details of the same account cannot
// be swapped for each other either.
#pragma once

#include <string>

namespace mossgate::vault {

inline std::string setupKeyLabel(const std::string& accountId) {
  return "setup-key:" + accountId;
}
inline std::string credentialsLabel(const std::string& accountId) {
  return "credentials:" + accountId;
}

} // namespace mossgate::vault
