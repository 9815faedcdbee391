/*
 * Every access to the entries holds the one mutex. An entry ages from its own atMs, and one past
 * its time stays until a find meets it or a new user needs the room.
 */
#include "identity/lookup_cache.h"

#include <algorithm>

namespace mossgate::vault {

std::optional<Lookup> LookupCache::find(const std::string& uid, std::int64_t nowMs) {
  const std::lock_guard lock(lock_);
  const auto found = entries_.find(uid);
  if (found == entries_.end())
    return std::nullopt;
  // An entry stored at 1000 with keepMs_ 60000 is served up to 60999 and dropped at 61000.
  if (nowMs - found->second.atMs < keepMs_)
    return found->second;
  entries_.erase(found);
  return std::nullopt;
}

void LookupCache::remember(const std::string& uid, Lookup lookup, std::int64_t nowMs) {
  if (capacity_ == 0 || keepMs_ <= 0)
    return;
  const std::lock_guard lock(lock_);
  // A user already present is overwritten in place, so nobody is evicted for them.
  if (entries_.size() >= capacity_ && !entries_.contains(uid)) {
    std::erase_if(entries_,
                  [&](const auto& entry) { return nowMs - entry.second.atMs >= keepMs_; });
    if (entries_.size() >= capacity_) {
      entries_.erase(std::ranges::min_element(entries_, {},
                                              [](const auto& entry) { return entry.second.atMs; }));
    }
  }
  entries_.insert_or_assign(uid, std::move(lookup));
}

void LookupCache::forget(const std::string& uid) {
  const std::lock_guard lock(lock_);
  entries_.erase(uid);
}

} // namespace mossgate::vault
