// AES-256-GCM sealing of secrets at rest. GCM because it authenticates as it
// encrypts: a changed byte, or a value moved to another record, fails to open
// instead of yielding garbage. Each value gets a fresh random 96-bit nonce;
// the record id is bound in as associated data.
//
// A sealed value starts with a format byte and the id of the key that sealed
// it, so that once keys are rotated the store can tell which key opens which
// value. Values written before the header existed (nonce || ciphertext || tag)
// still open.
#pragma once

#include "core/result.h"
#include "crypto/random.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mossgate::vault {

/**
 * HMAC-SHA256 of a fixed label under the key: recorded beside the data, it
 * tells whether a key is the one that sealed it, without revealing the key.
 */
Bytes keyCheckValue(const Bytes& key);

class SealedBox {
public:
  static constexpr std::size_t keySize = 32;
  static constexpr std::size_t nonceSize = 12;
  static constexpr std::size_t tagSize = 16;
  static constexpr std::uint8_t formatVersion = 1;
  static constexpr std::size_t keyIdSize = 4;
  static constexpr std::size_t headerSize = 1 + keyIdSize;
  using KeyId = std::array<std::uint8_t, keyIdSize>;

  /** `key` must hold keySize bytes (checked by the caller that loads it). */
  SealedBox(Bytes key, RandomSource& random);

  /** version || key id || nonce || ciphertext || tag; the header is authenticated too. */
  [[nodiscard]] Bytes seal(std::string_view plaintext, std::string_view associatedData) const;
  /** The plaintext, or an error when the value was altered, belongs elsewhere or to another key. */
  [[nodiscard]] Result<std::string> open(const Bytes& sealed,
                                         std::string_view associatedData) const;
  /** The leading bytes of the key's check value, written into every sealed value. */
  [[nodiscard]] const KeyId& keyId() const { return keyId_; }

private:
  Bytes key_;
  KeyId keyId_{};
  RandomSource& random_;
};

} // namespace mossgate::vault
