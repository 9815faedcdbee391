// A clock the test moves by hand.
#pragma once

#include "core/clock.h"

namespace mossgate::vault {

class PinnedClock final : public Clock {
public:
  std::int64_t now = 1'700'000'000'000;
  [[nodiscard]] std::int64_t nowMs() const override { return now; }
};

} // namespace mossgate::vault
