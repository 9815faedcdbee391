#include "totp/totp.h"

#include <array>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <stdexcept>

namespace mossgate::vault {

std::string hotp(const Bytes& key, std::uint64_t counter, int digits) {
  std::array<unsigned char, 8> message{};
  for (int i = 7; i >= 0; --i) {
    message.at(static_cast<std::size_t>(i)) = static_cast<unsigned char>(counter & 0xFFU);
    counter >>= 8U;
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
  unsigned int macLength = 0;
  if (HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), message.data(), message.size(),
           mac.data(), &macLength) == nullptr) {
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
  return {hotp(key, static_cast<std::uint64_t>(step), 6), (step + 1) * stepMs};
}

} // namespace mossgate::vault
