// The provider's published signing certificates: a JSON object that maps
// each key id (a token header's kid) to a PEM X.509 certificate, and how long
// the answer's Cache-Control lets us keep it.
#pragma once

#include "core/result.h"
#include "identity/rs256.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace mossgate::vault {

/** Key id → the certificate's public key. */
using CertificateSet = std::map<std::string, PublicKey, std::less<>>;

/**
 * The keys of a certificate document. An entry that is no usable RSA
 * certificate is left out rather than failing the whole document, so a kind
 * of key the provider adds later does not stop its other keys from
 * refreshing; a document without any usable key is refused.
 */
Result<CertificateSet> readCertificateSet(std::string_view json);

// Keys are kept at most a day whatever the header says, so a mistaken
// max-age cannot hold a withdrawn key for months.
constexpr std::int64_t longestKeepSeconds = 24 * 60 * 60;

/**
 * Seconds an answer with this Cache-Control header stays fresh (RFC 9111
 * §5.2.2.1): its max-age, at most longestKeepSeconds; 0 with no-store,
 * no-cache, a max-age given twice or one we cannot read, or none.
 */
std::int64_t freshSeconds(std::string_view cacheControl);

} // namespace mossgate::vault
