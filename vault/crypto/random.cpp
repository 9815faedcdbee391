#include "crypto/random.h"

#include <openssl/rand.h>
#include <stdexcept>

namespace mossgate::vault {

Bytes OsRandom::bytes(std::size_t count) {
  Bytes out(count);
  if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1) {
    // Without randomness no nonce or id is safe; refusing is the only option.
    throw std::runtime_error("the system random generator failed");
  }
  return out;
}

std::string randomId(RandomSource& random) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string id;
  for (const std::uint8_t b : random.bytes(16)) {
    id += digits[b >> 4U];
    id += digits[b & 0x0FU];
  }
  return id;
}

} // namespace mossgate::vault
