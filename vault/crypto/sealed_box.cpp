/*
 * Encrypts and authenticates secrets under one key and opens them again. The constructor derives
 * the key id once from the key's check value; seal writes that id into the header it puts in
 * front, and open compares it before trying the current layout, then falls back to the one without
 * a header. Both layouts pass through openAt, which needs only a different offset and header.
 * Header first, then the caller's associated data: both directions must feed them in this order or
 * no tag will match. Library failures while sealing throw, whereas a value that does not open
 * comes back as an error result.
 */
#include "crypto/sealed_box.h"

#include <algorithm>
#include <memory>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <optional>
#include <stdexcept>

namespace mossgate::vault {
namespace {

// Changing the label changes every check value, so it never changes.
constexpr std::string_view checkLabel = "mossgate-vault key check v1";

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

struct CipherFree {
  void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};

/// AES-256-GCM fetched from OpenSSL's providers once: EVP_aes_256_gcm() is
/// looked up in the provider store again, under its locks, at every
/// initialisation, and a list opens one sealed key per account.
const EVP_CIPHER* aes256Gcm() {
  // A local static is initialised once even when several threads arrive together. If the fetch
  // throws, the static stays uninitialised and the next call tries again.
  static const std::unique_ptr<EVP_CIPHER, CipherFree> cipher = [] {
    std::unique_ptr<EVP_CIPHER, CipherFree> fetched(
        EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr));
    if (!fetched)
      throw std::runtime_error("AES-256-GCM is not available");
    return fetched;
  }();
  return cipher.get();
}

// Every operation gets its own context, so concurrent calls share no cipher state, and the owning
// pointer frees it on early returns and exceptions alike.
CipherContext newContext() {
  CipherContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx)
    throw std::bad_alloc();
  return ctx;
}

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/**
 * Opens nonce || ciphertext || tag found at `offset` of `sealed`, with
 * `header` and `associatedData` as the associated data, in that order.
 */
std::optional<std::string> openAt(const Bytes& key, const Bytes& sealed, std::size_t offset,
                                  std::string_view header, std::string_view associatedData) {
  // Keeps the subtraction below from wrapping around. With the 5-byte header the minimum is 5 + 12
  // + 16 = 33 bytes, which is an empty plaintext; without a header it is 28.
  if (sealed.size() < offset + SealedBox::nonceSize + SealedBox::tagSize)
    return std::nullopt;
  const std::uint8_t* nonce = sealed.data() + offset;
  const std::size_t textSize = sealed.size() - offset - SealedBox::nonceSize - SealedBox::tagSize;
  std::string plaintext(textSize, '\0');
  // A copy, because the control call that sets the tag takes a non-const pointer.
  Bytes tag(sealed.end() - SealedBox::tagSize, sealed.end());
  const auto ctx = newContext();
  int length = 0;
  auto* out = reinterpret_cast<unsigned char*>(plaintext.data());
  // The chain stops at the first failing step. A null output pointer marks the input as associated
  // data, which must all go in before the ciphertext. The expected tag must be set before the
  // final call, since that is where it is compared.
  const bool opened =
      EVP_DecryptInit_ex(ctx.get(), aes256Gcm(), nullptr, key.data(), nonce) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytesOf(header),
                        static_cast<int>(header.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytesOf(associatedData),
                        static_cast<int>(associatedData.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), out, &length, nonce + SealedBox::nonceSize,
                        static_cast<int>(textSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, SealedBox::tagSize, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), out + length, &length) == 1;
  // The buffer already holds decrypted bytes by now, but they are unproven until the tag matches,
  // so a failure drops them all.
  if (!opened)
    return std::nullopt;
  return plaintext;
}

} // namespace

Bytes keyCheckValue(const Bytes& key) {
  // Room for the largest digest OpenSSL knows; the call reports the real size, 32 bytes for
  // SHA-256, and the vector is cut to it.
  Bytes mac(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), bytesOf(checkLabel),
           checkLabel.size(), mac.data(), &size) == nullptr) {
    throw std::runtime_error("HMAC-SHA-256 failed");
  }
  mac.resize(size);
  return mac;
}

SealedBox::SealedBox(Bytes key, RandomSource& random) : key_(std::move(key)), random_(random) {
  // Tests the member, not the parameter, which has already been moved from.
  if (key_.size() != keySize)
    throw std::invalid_argument("the vault key must be 32 bytes");
  const Bytes check = keyCheckValue(key_);
  std::copy_n(check.begin(), keyIdSize, keyId_.begin());
}

Bytes SealedBox::seal(std::string_view plaintext, std::string_view associatedData) const {
  // The text starts at 5 + 12 = 17. A 10-byte plaintext therefore gives 43 bytes: ciphertext at 17
  // to 26 and the tag at 27 to 42, because GCM adds no padding.
  const std::size_t textAt = headerSize + nonceSize;
  // Sized once and filled in place: growing a one-byte vector trips GCC 12's bounds warnings.
  Bytes out(textAt + plaintext.size() + tagSize);
  out[0] = formatVersion;
  std::copy(keyId_.begin(), keyId_.end(), out.begin() + 1);
  // Drawn anew for each value: repeating a nonce under the same key would break both GCM's secrecy
  // and its authentication.
  const Bytes nonce = random_.bytes(nonceSize);
  std::copy(nonce.begin(), nonce.end(), out.begin() + static_cast<std::ptrdiff_t>(headerSize));
  // A view into the output buffer, valid because the buffer is not resized after this point. The
  // version and key id must already be in place, as these bytes are authenticated.
  const std::string_view header = textOf(out.data(), headerSize);
  const auto ctx = newContext();
  int length = 0;
  // The tag can be read only after the final call has completed it.
  bool sealed = EVP_EncryptInit_ex(ctx.get(), aes256Gcm(), nullptr, key_.data(),
                                   out.data() + headerSize) == 1 &&
                EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytesOf(header),
                                  static_cast<int>(header.size())) == 1 &&
                EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytesOf(associatedData),
                                  static_cast<int>(associatedData.size())) == 1 &&
                EVP_EncryptUpdate(ctx.get(), out.data() + textAt, &length, bytesOf(plaintext),
                                  static_cast<int>(plaintext.size())) == 1 &&
                EVP_EncryptFinal_ex(ctx.get(), out.data() + textAt + length, &length) == 1 &&
                EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize,
                                    out.data() + textAt + plaintext.size()) == 1;
  if (!sealed)
    throw std::runtime_error("AES-256-GCM encryption failed");
  return out;
}

Result<std::string> SealedBox::open(const Bytes& sealed, std::string_view associatedData) const {
  // The size test comes first, so front() is never called on an empty value and the key id
  // comparison stays within bounds.
  const bool headed =
      sealed.size() >= headerSize + nonceSize + tagSize && sealed.front() == formatVersion;
  const bool ours = headed && std::equal(keyId_.begin(), keyId_.end(), sealed.begin() + 1);
  if (ours) {
    if (auto opened =
            openAt(key_, sealed, headerSize, textOf(sealed.data(), headerSize), associatedData))
      return std::move(*opened);
  }
  // A value from before the header: its nonce comes first, and since a nonce
  // is random it may look like a header by chance, so the tag decides.
  if (auto opened = openAt(key_, sealed, 0, {}, associatedData))
    return std::move(*opened);
  // Both layouts have failed here, so the header serves only to choose the message.
  if (headed && !ours)
    return fail("A stored secret was sealed with another key.");
  return fail("A stored secret is damaged.");
}

} // namespace mossgate::vault
