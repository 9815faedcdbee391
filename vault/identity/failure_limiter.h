// Limits how many failed token checks one client may have in a row: a burst
// of them, then one more per refill interval. Someone guessing tokens, or a
// client stuck in a loop with a dead one, is answered 429 before the identity
// provider is asked, so it cannot spend the project's lookup quota and sign
// everybody else out with it.
//
// Each client is one time value (when its failures will all be forgiven), so
// a bucket costs a few bytes and needs no timer. The table holds a bounded
// number of clients; when a flood of addresses fills it, the newcomers share
// one bucket instead of growing memory or escaping the limit.
#pragma once

#include "core/client_address.h"
#include "core/clock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mossgate::vault {

struct FailureLimit {
  int burst = 20;                  // failures a client may have in a row
  std::int64_t refillMs = 1'000;   // one more failure is forgiven per interval
  std::size_t maxClients = 10'000; // clients tracked at once
};

class FailureLimiter {
public:
  FailureLimiter(const Clock& clock, FailureLimit limit) : clock_(clock), limit_(limit) {}

  /** Whether `client` may have another failure now (checked before the work that could fail). */
  [[nodiscard]] bool allows(std::string_view client) {
    const std::int64_t now = clock_.nowMs();
    const std::lock_guard lock(lock_);
    const std::string key = clientKey(client);
    const auto found = clients_.find(key);
    if (found == clients_.end())
      return !tableFull(now) || hasFailureLeft(overflow_, now);
    return hasFailureLeft(found->second, now);
  }

  /** Counts one failed check against `client`. */
  void recordFailure(std::string_view client) {
    const std::int64_t now = clock_.nowMs();
    const std::lock_guard lock(lock_);
    std::int64_t& forgivenAt = slot(clientKey(client), now);
    // Concurrent checks may all have been allowed before any failed; the debt
    // is capped at one window so that they cannot push the client far beyond it.
    forgivenAt = std::min(std::max(forgivenAt, now) + limit_.refillMs, now + window());
  }

  /** How many clients are tracked on their own (for tests of the bound). */
  [[nodiscard]] std::size_t trackedClients() {
    const std::lock_guard lock(lock_);
    return clients_.size();
  }

private:
  [[nodiscard]] std::int64_t window() const { return limit_.burst * limit_.refillMs; }

  /** A whole failure must have been forgiven, not part of one, for another to be allowed. */
  [[nodiscard]] bool hasFailureLeft(std::int64_t forgivenAt, std::int64_t now) const {
    return forgivenAt - now <= window() - limit_.refillMs;
  }

  /** Whether a new client would have to share the overflow bucket. */
  bool tableFull(std::int64_t now) {
    // A client whose failures are all forgiven is the same as one never seen;
    // sweeping them is a full pass, so at most once per interval.
    if (clients_.size() >= limit_.maxClients && now >= nextSweepMs_) {
      std::erase_if(clients_, [now](const auto& entry) { return entry.second <= now; });
      nextSweepMs_ = now + limit_.refillMs;
    }
    return clients_.size() >= limit_.maxClients;
  }

  std::int64_t& slot(const std::string& key, std::int64_t now) {
    if (const auto found = clients_.find(key); found != clients_.end())
      return found->second;
    if (tableFull(now))
      return overflow_;
    return clients_.emplace(key, now).first->second;
  }

  const Clock& clock_;
  const FailureLimit limit_;
  std::mutex lock_;
  // Per client key: the moment all of its failures will have been forgiven.
  std::unordered_map<std::string, std::int64_t> clients_;
  std::int64_t overflow_ = 0; // the same, shared by the clients beyond the table
  std::int64_t nextSweepMs_ = 0;
};

} // namespace mossgate::vault
