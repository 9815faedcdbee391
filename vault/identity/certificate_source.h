// Where the provider's certificate document comes from: over HTTPS in the
// service, from memory in tests.
#pragma once

#include "core/result.h"

#include <string>

namespace mossgate::vault {

struct CertificateDocument {
  std::string body;         // the JSON object of key id → PEM certificate
  std::string cacheControl; // the answer's Cache-Control header, "" without one
};

class CertificateSource {
public:
  virtual ~CertificateSource() = default;
  /** The document as published now, or why it could not be had. */
  virtual Result<CertificateDocument> fetch() = 0;
};

} // namespace mossgate::vault
