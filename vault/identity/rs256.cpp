#include "identity/rs256.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace mossgate::vault {
namespace {

constexpr int minimumBits = 2048;
// A certificate is a kilobyte or two; nothing larger is worth parsing.
constexpr std::size_t maximumPemSize = 64 * 1024;

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Free {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct MdContextFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct MdFree {
  void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};

/// SHA-256 fetched from OpenSSL's providers once, not looked up under their locks per token.
const EVP_MD* sha256() {
  static const std::unique_ptr<EVP_MD, MdFree> md(EVP_MD_fetch(nullptr, "SHA256", nullptr));
  return md.get();
}

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

/**
 * A failed parse or check leaves OpenSSL's per-thread error queue filled, and
 * the TLS client on the same thread would later read those errors as its own.
 */
template <class T> T cleared(T outcome) {
  ERR_clear_error();
  return outcome;
}

} // namespace

void PublicKey::Free::operator()(EVP_PKEY* key) const {
  EVP_PKEY_free(key);
}

Result<PublicKey> publicKeyOfCertificate(std::string_view pem) {
  if (pem.empty() || pem.size() > maximumPemSize)
    return fail("not a certificate");
  const std::unique_ptr<BIO, BioFree> bio(
      BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  const std::unique_ptr<X509, X509Free> certificate(
      bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!certificate)
    return cleared(fail("not a certificate"));
  PublicKey key(X509_get_pubkey(certificate.get()));
  if (key.get() == nullptr)
    return cleared(fail("a certificate without a readable key"));
  if (!EVP_PKEY_is_a(key.get(), "RSA") || EVP_PKEY_get_bits(key.get()) < minimumBits)
    return fail("not an RSA key of at least 2048 bits");
  return key;
}

bool verifyRs256(const PublicKey& key, std::string_view signedPart, std::string_view signature) {
  // PKCS #1 v1.5 signatures are exactly as long as the modulus.
  if (signature.size() != static_cast<std::size_t>(EVP_PKEY_get_size(key.get())))
    return false;
  const std::unique_ptr<EVP_MD_CTX, MdContextFree> ctx(EVP_MD_CTX_new());
  const bool verified =
      ctx && sha256() != nullptr &&
      EVP_DigestVerifyInit(ctx.get(), nullptr, sha256(), nullptr, key.get()) == 1 &&
      EVP_DigestVerify(ctx.get(), bytesOf(signature), signature.size(), bytesOf(signedPart),
                       signedPart.size()) == 1;
  return verified || cleared(false);
}

} // namespace mossgate::vault
