#include "identity/published_keys.h"

#include <algorithm>
#include <iostream>

namespace mossgate::vault {

bool PublishedKeys::needsFetch(std::string_view keyId, std::int64_t now) const {
  const std::int64_t sinceLast = now - held_.lastAttemptMs;
  if (!held_.keys)
    return held_.attempts == 0 || sinceLast >= noKeysRetryMs;
  if (held_.lastFailed && sinceLast < refreshSpacingMs)
    return false;
  if (now >= held_.freshUntilMs)
    return true;
  return !held_.keys->contains(keyId) && (!held_.lastUnknownKeyRefreshMs ||
                                          now - *held_.lastUnknownKeyRefreshMs >= refreshSpacingMs);
}

Result<std::shared_ptr<const PublicKey>, PublishedKeys::Problem>
PublishedKeys::heldKey(std::string_view keyId) const {
  if (!held_.keys)
    return fail(Problem::Unavailable);
  const auto found = held_.keys->find(keyId);
  // Since the last fetch failed, a key we do not hold may well be a new one.
  if (found == held_.keys->end())
    return fail(held_.lastFailed ? Problem::Unavailable : Problem::UnknownKey);
  // Shares ownership of the whole set, so a refresh meanwhile cannot free the key.
  return std::shared_ptr<const PublicKey>(held_.keys, &found->second);
}

Result<std::shared_ptr<const PublicKey>, PublishedKeys::Problem>
PublishedKeys::find(std::string_view keyId) {
  std::uint64_t attemptsSeen = 0;
  {
    const std::lock_guard lock(lock_);
    // While a fetch is under way, a key held serves at once; one not held may
    // be on its way, and is better waited for than refused.
    const bool held = held_.keys && held_.keys->contains(keyId);
    if (held_.fetching ? held : !needsFetch(keyId, clock_.nowMs()))
      return heldKey(keyId);
    attemptsSeen = held_.attempts;
  }
  refresh(keyId, attemptsSeen);
  const std::lock_guard lock(lock_);
  return heldKey(keyId);
}

void PublishedKeys::refresh(std::string_view keyId, std::uint64_t attemptsSeen) {
  const std::lock_guard one(fetching_);
  const std::int64_t startedAt = clock_.nowMs();
  {
    const std::lock_guard lock(lock_);
    // A fetch that began while this one waited has answered for it too.
    if (held_.attempts != attemptsSeen || !needsFetch(keyId, startedAt))
      return;
    ++held_.attempts;
    held_.lastAttemptMs = startedAt;
    held_.fetching = true;
    if (held_.keys && !held_.keys->contains(keyId))
      held_.lastUnknownKeyRefreshMs = startedAt;
  }
  ++fetches_;
  auto document = source_.fetch();
  auto keys = document ? readCertificateSet(document.value().body)
                       : Result<CertificateSet>(fail(document.error().message));
  const std::lock_guard lock(lock_);
  held_.fetching = false;
  held_.lastFailed = !keys;
  if (!keys) {
    ++failedFetches_;
    std::cerr << "identity certificates: refresh failed (" << keys.error().message << "); "
              << (held_.keys ? "keeping the keys held" : "no keys held yet") << '\n';
    return;
  }
  held_.keys = std::make_shared<const CertificateSet>(std::move(keys).value());
  held_.freshUntilMs =
      startedAt + std::max(shortestKeepMs, 1000 * freshSeconds(document.value().cacheControl));
}

} // namespace mossgate::vault
