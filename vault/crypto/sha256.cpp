#include "crypto/sha256.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace mossgate::vault {

Bytes sha256(std::string_view data) {
  Bytes digest(32);
  unsigned int length = 0;
  // One call, no context to own: EVP_Digest allocates and frees its own.
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size()) {
    throw std::runtime_error("SHA-256 is unavailable");
  }
  return digest;
}

} // namespace mossgate::vault
