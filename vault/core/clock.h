// Time as a dependency: code that depends on "now" (codes, token expiry,
// cache lifetimes, event times) takes a Clock so that tests can pin it.
#pragma once

#include <chrono>
#include <cstdint>

namespace mossgate::vault {

class Clock {
public:
  virtual ~Clock() = default;
  /** Milliseconds since the Unix epoch. */
  [[nodiscard]] virtual std::int64_t nowMs() const = 0;
};

class SystemClock final : public Clock {
public:
  [[nodiscard]] std::int64_t nowMs() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
};

} // namespace mossgate::vault
