// RS256 (RFC 7518 §3.3: RSASSA-PKCS1-v1_5 with SHA-256), the algorithm the
// identity provider signs ID tokens with, checked against the RSA key of one
// of the X.509 certificates it publishes.
#pragma once

#include "core/result.h"

#include <memory>
#include <openssl/types.h>
#include <string_view>

namespace mossgate::vault {

/** An RSA public key of at least 2048 bits; shared read-only between threads. */
class PublicKey {
public:
  [[nodiscard]] EVP_PKEY* get() const { return key_.get(); }

private:
  struct Free {
    void operator()(EVP_PKEY* key) const;
  };
  explicit PublicKey(EVP_PKEY* key) : key_(key) {}
  std::unique_ptr<EVP_PKEY, Free> key_;
  friend Result<PublicKey> publicKeyOfCertificate(std::string_view pem);
};

/** The key of a PEM certificate; shorter or other keys than RSA-2048 and up are refused. */
Result<PublicKey> publicKeyOfCertificate(std::string_view pem);

/** Whether `signature` is the key's RS256 signature of `signedPart`. */
bool verifyRs256(const PublicKey& key, std::string_view signedPart, std::string_view signature);

} // namespace mossgate::vault
