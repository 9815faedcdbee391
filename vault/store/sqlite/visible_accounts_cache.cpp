/*
 * Keeps account lists for one data version at a time: find misses under any other, and keep then
 * starts over with an empty map.
 */
#include "store/sqlite/visible_accounts_cache.h"

namespace mossgate::vault::sqlite {

std::string VisibleAccountsCache::keyOf(const std::string& uid, const std::string& email) {
  // The uid's length first, so that no pair of texts can stand for another.
  return std::to_string(uid.size()) + ':' + uid + email;
}

const std::vector<Account>* VisibleAccountsCache::find(std::uint32_t version,
                                                       const std::string& uid,
                                                       const std::string& email) const {
  if (version != version_)
    return nullptr;
  const auto found = lists_.find(keyOf(uid, email));
  // The pointer leads into the map, so a later keep can invalidate it.
  return found == lists_.end() ? nullptr : &found->second;
}

void VisibleAccountsCache::keep(std::uint32_t version, const std::string& uid,
                                const std::string& email, const std::vector<Account>& accounts) {
  // A list about to be replaced still counts: with 4000 held, keeping 100 more clears everything.
  if (version != version_ || held_ + accounts.size() > capacity) {
    lists_.clear();
    held_ = 0;
    version_ = version;
  }
  if (accounts.size() > capacity)
    return;
  auto [entry, added] = lists_.try_emplace(keyOf(uid, email));
  // held_ must stay the sum of all list sizes.
  if (!added)
    held_ -= entry->second.size();
  entry->second = accounts;
  held_ += accounts.size();
}

} // namespace mossgate::vault::sqlite
