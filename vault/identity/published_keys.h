// The provider's signing keys as the gate needs them: fetched lazily (the
// service starts while the provider is unreachable), kept for the max-age of
// the answer, and refreshed early when a token names a key id we do not
// hold, since that is how a new key shows itself. Refreshes for unknown key
// ids, and retries after a failed refresh, come at most once a minute, and no
// answer is kept for less than a minute whatever its max-age, so tokens with
// made-up key ids cannot make us hammer the certificate address. A refresh
// that fails keeps the keys held, past their max-age too, until one
// succeeds; with none held the gate answers "unavailable".
#pragma once

#include "core/clock.h"
#include "identity/certificate_set.h"
#include "identity/certificate_source.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace mossgate::vault {

class PublishedKeys {
public:
  enum class Problem {
    UnknownKey,  // not among the keys held, even after a refresh allowed now
    Unavailable, // no keys held, or not this one and the last fetch failed
  };
  struct Counts {
    std::uint64_t fetches = 0;
    std::uint64_t failedFetches = 0;
  };

  static constexpr std::int64_t refreshSpacingMs = 60'000;
  static constexpr std::int64_t shortestKeepMs = 60'000;
  // With no keys at all every token waits on them, so the first fetch to
  // succeed should come soon, but a flood of tokens must not become a flood
  // of fetches either.
  static constexpr std::int64_t noKeysRetryMs = 1'000;

  PublishedKeys(CertificateSource& source, const Clock& clock) : source_(source), clock_(clock) {}

  /** The key with this id; it stays valid as long as the returned pointer lives. */
  Result<std::shared_ptr<const PublicKey>, Problem> find(std::string_view keyId);
  [[nodiscard]] Counts counts() const { return {fetches_.load(), failedFetches_.load()}; }

private:
  struct Held {
    std::shared_ptr<const CertificateSet> keys;
    std::int64_t freshUntilMs = 0;
    std::int64_t lastAttemptMs = 0;
    bool lastFailed = false;
    std::optional<std::int64_t> lastUnknownKeyRefreshMs;
    std::uint64_t attempts = 0;
    bool fetching = false;
  };

  // Both with lock_ held.
  [[nodiscard]] bool needsFetch(std::string_view keyId, std::int64_t now) const;
  [[nodiscard]] Result<std::shared_ptr<const PublicKey>, Problem>
  heldKey(std::string_view keyId) const;
  void refresh(std::string_view keyId, std::uint64_t attemptsSeen);

  CertificateSource& source_;
  const Clock& clock_;
  std::mutex lock_; // guards held_, never held across a fetch
  Held held_;
  std::mutex fetching_; // one fetch at a time; the others wait for its outcome
  std::atomic<std::uint64_t> fetches_{0};
  std::atomic<std::uint64_t> failedFetches_{0};
};

} // namespace mossgate::vault
