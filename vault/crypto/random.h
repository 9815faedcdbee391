// Randomness as a dependency: ids and nonces come from a RandomSource so that
// tests can pin them; the service uses the operating system's generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mossgate::vault {

using Bytes = std::vector<std::uint8_t>;

class RandomSource {
public:
  virtual ~RandomSource() = default;
  /** `count` unpredictable bytes; throws only if the generator is broken. */
  virtual Bytes bytes(std::size_t count) = 0;
};

/** OpenSSL's CSPRNG (RAND_bytes), seeded from the operating system. */
class OsRandom final : public RandomSource {
public:
  Bytes bytes(std::size_t count) override;
};

/** A new identifier: 16 random bytes as 32 lower-case hex digits. */
std::string randomId(RandomSource& random);

} // namespace mossgate::vault
