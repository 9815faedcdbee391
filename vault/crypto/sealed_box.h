// AES-256-GCM sealing of secrets at rest. GCM because it authenticates as it
// encrypts: a changed byte, or a value moved to another record, fails to open
// instead of yielding garbage. Each value gets a fresh random 96-bit nonce;
// the record id is bound in as associated data.
#pragma once

#include "core/result.h"
#include "crypto/random.h"

#include <string>
#include <string_view>

namespace mossgate::vault {

class SealedBox {
public:
  static constexpr std::size_t keySize = 32;
  static constexpr std::size_t nonceSize = 12;
  static constexpr std::size_t tagSize = 16;

  /** `key` must hold keySize bytes (checked by the caller that loads it). */
  SealedBox(Bytes key, RandomSource& random);

  /** nonce || ciphertext || tag. */
  [[nodiscard]] Bytes seal(std::string_view plaintext, std::string_view associatedData) const;
  /** The plaintext, or an error when the value was altered or belongs elsewhere. */
  [[nodiscard]] Result<std::string> open(const Bytes& sealed,
                                         std::string_view associatedData) const;

private:
  Bytes key_;
  RandomSource& random_;
};

} // namespace mossgate::vault
