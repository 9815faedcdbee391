// The certificate document fetched over HTTP(S) with cpp-httplib; https
// answers are accepted only from a server whose certificate the system's
// trust store vouches for, under the host's own name.
#pragma once

#include "core/http_url.h"
#include "identity/certificate_source.h"

namespace mossgate::vault {

/** Where Firebase Authentication publishes the certificates of its ID tokens' keys. */
constexpr const char* googleCertificatesUrl =
    "https://www.googleapis.com/robot/v1/metadata/x509/securetoken@system.gserviceaccount.com";

class HttpCertificateSource final : public CertificateSource {
public:
  explicit HttpCertificateSource(HttpUrl url) : url_(std::move(url)) {}

  Result<CertificateDocument> fetch() override;

private:
  HttpUrl url_;
};

} // namespace mossgate::vault
