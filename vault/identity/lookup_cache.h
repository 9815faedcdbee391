// The provider's recent answers about users, one entry per user (uid): what
// the gate reuses instead of asking again, and what lets a user keep working
// through a provider outage. Only validly signed tokens reach it, so its
// keys are real users; it is bounded all the same, and when full it drops
// entries past their keeping time first, then the oldest.
#pragma once

#include "identity/identity_provider.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace mossgate::vault {

struct Lookup {
  Result<IdentityUser, IdentityProblem> verdict; // the user, or the provider's refusal
  std::int64_t atMs = 0;                         // when the provider gave it
  std::size_t tokenHash = 0;                     // the token a refusal was about
};

class LookupCache {
public:
  /** Keeps at most `capacity` users, each for `keepMs` after its lookup. */
  LookupCache(std::size_t capacity, std::int64_t keepMs) : capacity_(capacity), keepMs_(keepMs) {}

  [[nodiscard]] std::optional<Lookup> find(const std::string& uid, std::int64_t nowMs);
  void remember(const std::string& uid, Lookup lookup, std::int64_t nowMs);
  void forget(const std::string& uid);

private:
  const std::size_t capacity_;
  const std::int64_t keepMs_;
  std::mutex lock_;
  std::unordered_map<std::string, Lookup> entries_;
};

} // namespace mossgate::vault
