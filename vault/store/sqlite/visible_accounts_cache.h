// What one connection last read of who sees which accounts, valid while the
// database file stays as it was. SQLite's data version of a file changes with
// every commit to it — by this connection, another one, or another process —
// so a list read under the version the current transaction sees is the list
// the queries would read again. Listing the accounts is the service's most
// frequent request (every dashboard asks again every half minute), and reading
// them was a third of its cost.
#pragma once

#include "store/records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace mossgate::vault::sqlite {

class VisibleAccountsCache {
public:
  /** The list kept for this caller under `version`, or null. */
  [[nodiscard]] const std::vector<Account>* find(std::uint32_t version, const std::string& uid,
                                                 const std::string& email) const;
  /** Keeps a list read under `version`; lists of every other version are dropped. */
  void keep(std::uint32_t version, const std::string& uid, const std::string& email,
            const std::vector<Account>& accounts);

  /** At most this many accounts are kept, over all lists of the connection. */
  static constexpr std::size_t capacity = 4096;

private:
  static std::string keyOf(const std::string& uid, const std::string& email);

  std::uint32_t version_ = 0;
  std::size_t held_ = 0;
  std::unordered_map<std::string, std::vector<Account>> lists_;
};

} // namespace mossgate::vault::sqlite
