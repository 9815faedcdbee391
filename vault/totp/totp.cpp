#include "totp/totp.h"

#include <array>
#include <memory>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <stdexcept>

namespace mossgate::vault {
namespace {

struct MacContextFree {
  void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};
using MacContext = std::unique_ptr<EVP_MAC_CTX, MacContextFree>;

MacContext newHmacSha1() {
  EVP_MAC* hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  MacContext context(hmac != nullptr ? EVP_MAC_CTX_new(hmac) : nullptr);
  EVP_MAC_free(hmac); // the context holds its own reference
  std::array<char, 5> digest{"SHA1"};
  const std::array<OSSL_PARAM, 2> params{
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest.data(), 0),
      OSSL_PARAM_construct_end()};
  if (context == nullptr || EVP_MAC_CTX_set_params(context.get(), params.data()) != 1) {
    throw std::runtime_error("HMAC-SHA-1 is not available");
  }
  return context;
}

/// This thread's HMAC-SHA-1, keyed afresh for each code. The one-shot HMAC()
/// looked both algorithms up in OpenSSL's provider store, under its locks, for
/// every code: about a tenth of the service's time for an account list.
EVP_MAC_CTX* hmacSha1() {
  thread_local const MacContext context = newHmacSha1();
  return context.get();
}

} // namespace

std::string hotp(const Bytes& key, std::uint64_t counter, int digits) {
  std::array<unsigned char, 8> message{};
  for (int i = 7; i >= 0; --i) {
    message.at(static_cast<std::size_t>(i)) = static_cast<unsigned char>(counter & 0xFFU);
    counter >>= 8U;
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
  std::size_t macLength = 0;
  // A null key would make OpenSSL reuse the context's previous key, which is
  // another account's; an empty key must stay an empty key.
  static constexpr unsigned char noKey = 0;
  EVP_MAC_CTX* context = hmacSha1();
  if (EVP_MAC_init(context, key.empty() ? &noKey : key.data(), key.size(), nullptr) != 1 ||
      EVP_MAC_update(context, message.data(), message.size()) != 1 ||
      EVP_MAC_final(context, mac.data(), &macLength, mac.size()) != 1) {
    throw std::runtime_error("HMAC-SHA-1 failed");
  }
  const unsigned offset = mac.at(macLength - 1) & 0x0FU;
  const std::uint32_t binary = ((mac.at(offset) & 0x7FU) << 24U) | (mac.at(offset + 1) << 16U) |
                               (mac.at(offset + 2) << 8U) | mac.at(offset + 3);
  std::uint32_t modulus = 1;
  for (int i = 0; i < digits; ++i)
    modulus *= 10;
  std::string code = std::to_string(binary % modulus);
  return std::string(static_cast<std::size_t>(digits) - code.size(), '0') + code;
}

TotpCode totpAt(const Bytes& key, std::int64_t unixMs) {
  constexpr std::int64_t stepMs = 30'000;
  const std::int64_t step = unixMs / stepMs;
  return {hotp(key, static_cast<std::uint64_t>(step), 6), (step + 1) * stepMs,
          hotp(key, static_cast<std::uint64_t>(step + 1), 6)};
}

} // namespace mossgate::vault
