#include "crypto/sealed_box.h"

#include <memory>
#include <openssl/evp.h>
#include <stdexcept>

namespace mossgate::vault {
namespace {

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

CipherContext newContext() {
  CipherContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx)
    throw std::bad_alloc();
  return ctx;
}

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

SealedBox::SealedBox(Bytes key, RandomSource& random) : key_(std::move(key)), random_(random) {
  if (key_.size() != keySize)
    throw std::invalid_argument("the vault key must be 32 bytes");
}

Bytes SealedBox::seal(std::string_view plaintext, std::string_view associatedData) const {
  Bytes out = random_.bytes(nonceSize);
  out.resize(nonceSize + plaintext.size() + tagSize);
  const auto ctx = newContext();
  int length = 0;
  bool sealed =
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(), out.data()) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytesOf(associatedData),
                        static_cast<int>(associatedData.size())) == 1 &&
      EVP_EncryptUpdate(ctx.get(), out.data() + nonceSize, &length, bytesOf(plaintext),
                        static_cast<int>(plaintext.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), out.data() + nonceSize + length, &length) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize,
                          out.data() + nonceSize + plaintext.size()) == 1;
  if (!sealed)
    throw std::runtime_error("AES-256-GCM encryption failed");
  return out;
}

Result<std::string> SealedBox::open(const Bytes& sealed, std::string_view associatedData) const {
  if (sealed.size() < nonceSize + tagSize)
    return fail("A stored secret is damaged.");
  const std::size_t textSize = sealed.size() - nonceSize - tagSize;
  std::string plaintext(textSize, '\0');
  Bytes tag(sealed.end() - tagSize, sealed.end());
  const auto ctx = newContext();
  int length = 0;
  auto* out = reinterpret_cast<unsigned char*>(plaintext.data());
  const bool opened =
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(), sealed.data()) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytesOf(associatedData),
                        static_cast<int>(associatedData.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), out, &length, sealed.data() + nonceSize,
                        static_cast<int>(textSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), out + length, &length) == 1;
  if (!opened)
    return fail("A stored secret is damaged.");
  return plaintext;
}

} // namespace mossgate::vault
