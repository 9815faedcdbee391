// What operators watch the service by, in the Prometheus text format: the
// requests by route template and status, their latency, the verdicts on
// tokens, the identity provider's lookups and certificate fetches, store
// errors and open connections.
// Labels are route templates, statuses and fixed verdict names only: no
// address, account, user or token ever appears here.
#pragma once

#include "identity/token_verdict.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace mossgate::vault {

class ServiceMetrics {
public:
  /**
   * One answered request. `route` is one of the router's static templates (it
   * is kept as a view); `failureCode` is the refusal's machine code, empty on success.
   */
  void countRequest(std::string_view route, int status, std::chrono::nanoseconds took,
                    std::string_view failureCode);

  /** The exposition text. */
  [[nodiscard]] std::string render(const TokenGateCounters& identity,
                                   std::size_t openConnections) const;

private:
  // Upper bounds in seconds: a list takes about a millisecond, a provider
  // round trip tens to hundreds, and the request deadline is 10 s.
  static constexpr std::array<double, 12> bucketBounds = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                          0.1,   0.25,   0.5,   1.0,  2.5,   10.0};

  mutable std::mutex lock_;
  // Keyed by the route's view: routes are the router's static templates.
  std::map<std::pair<std::string_view, int>, std::uint64_t> requests_;
  std::array<std::uint64_t, bucketBounds.size()> buckets_{};
  std::uint64_t observed_ = 0;
  double secondsSum_ = 0;
  std::atomic<std::uint64_t> storeErrors_{0};
};

} // namespace mossgate::vault
