// An ID token (a JWT, RFC 7519) taken apart: the header's algorithm and key
// id, the payload's claims with the types the provider gives them, and the
// signature with the text it covers. Nothing here is trusted yet: the gate
// checks the claims' values and the signature.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mossgate::vault {

struct TokenClaims {
  std::string algorithm; // the header's alg
  std::string keyId;     // the header's kid; empty when there is none
  std::string audience;
  std::string issuer;
  std::string subject;
  std::int64_t expiresAtMs = 0;
  std::int64_t issuedAtMs = 0;
  std::int64_t authTimeMs = 0;
  // What the provider knew about the address when it issued the token.
  std::optional<std::string> email;
  std::optional<bool> emailVerified;
};

struct DecodedToken {
  TokenClaims claims;
  std::string_view signedPart; // "header.payload" as sent: what the signature covers
  std::string signature;       // the signature's bytes; empty for an unsigned token
};

/**
 * Splits a compact JWT into its three parts and reads them; refuses anything
 * that is not one, and claims that are missing or of the wrong type. The
 * result's `signedPart` points into `token`.
 */
Result<DecodedToken> decodeToken(std::string_view token);

} // namespace mossgate::vault
