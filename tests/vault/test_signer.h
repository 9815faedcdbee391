// A stand-in for the identity provider's signing side, made with OpenSSL's
// API in the test itself: an RSA (or EC) key, a self-signed X.509
// certificate of it, RS256 signatures, and ID tokens built from claims.
#pragma once

#include "base64url.h"

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mossgate::vault {

class TestSigner {
public:
  static TestSigner rsa(unsigned bits = 2048) { return TestSigner(EVP_RSA_gen(bits)); }
  static TestSigner ec() { return TestSigner(EVP_EC_gen("P-256")); }

  [[nodiscard]] const std::string& certificatePem() const { return pem_; }

  /** RSASSA-PKCS1-v1_5 with SHA-256 of `data` (an RSA signer only). */
  [[nodiscard]] std::string sign(std::string_view data) const {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                      EVP_MD_CTX_free);
    std::size_t size = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &size, bytes, data.size()) != 1)
      throw std::runtime_error("cannot sign");
    std::string signature(size, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size, bytes,
                       data.size()) != 1)
      throw std::runtime_error("cannot sign");
    signature.resize(size);
    return signature;
  }

  /** A compact RS256 token of `payload`, its header naming `keyId` (none when empty). */
  [[nodiscard]] std::string token(const std::string& keyId, const nlohmann::json& payload,
                                  const std::string& alg = "RS256") const {
    nlohmann::json header = {{"alg", alg}, {"typ", "JWT"}};
    if (!keyId.empty())
      header["kid"] = keyId;
    const std::string signedPart = base64Url(header.dump()) + "." + base64Url(payload.dump());
    return signedPart + "." + base64Url(sign(signedPart));
  }

private:
  explicit TestSigner(EVP_PKEY* key) : key_(key, EVP_PKEY_free) {
    if (!key)
      throw std::runtime_error("cannot make a key");
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24L * 60 * 60);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("securetoken"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (X509_sign(certificate.get(), key, EVP_sha256()) == 0 ||
        PEM_write_bio_X509(bio.get(), certificate.get()) != 1)
      throw std::runtime_error("cannot make a certificate");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    pem_.assign(data, static_cast<std::size_t>(size));
  }

  std::shared_ptr<EVP_PKEY> key_;
  std::string pem_;
};

/** The provider's certificate document: key id → PEM certificate. */
inline std::string certificateDocument(const std::map<std::string, const TestSigner*>& keys) {
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [keyId, signer] : keys)
    document[keyId] = signer->certificatePem();
  return document.dump();
}

/** Claims that meet every rule for `project` at `nowMs`: issued and signed in a minute ago. */
inline nlohmann::json validClaims(const std::string& project, std::int64_t nowMs,
                                  const std::string& uid = "uid-1") {
  const std::int64_t now = nowMs / 1000;
  return {{"iss", "https://securetoken.google.com/" + project},
          {"aud", project},
          {"sub", uid},
          {"user_id", uid},
          {"iat", now - 60},
          {"auth_time", now - 60},
          {"exp", now + 3540},
          {"email", uid + "@example.com"},
          {"email_verified", true}};
}

/** An unsigned token, as the identity emulator issues them. */
inline std::string unsignedToken(const nlohmann::json& payload) {
  return base64Url(nlohmann::json{{"alg", "none"}, {"typ", "JWT"}}.dump()) + "." +
         base64Url(payload.dump()) + ".";
}

} // namespace mossgate::vault
