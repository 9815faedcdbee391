#include "identity/http_certificate_source.h"

#include <httplib.h>

namespace mossgate::vault {

Result<CertificateDocument> HttpCertificateSource::fetch() {
  httplib::Client client(url_.origin);
  client.enable_server_certificate_verification(true);
  // Token checks that need a refresh wait for it: shorter than a lookup's limits.
  client.set_connection_timeout(5);
  client.set_read_timeout(5);
  client.set_write_timeout(5);
  const auto response = client.Get(url_.path.empty() ? "/" : url_.path);
  if (!response)
    return fail("no answer from the certificate address: " + httplib::to_string(response.error()));
  if (response->status != 200)
    return fail("the certificate address answered " + std::to_string(response->status));
  return CertificateDocument{response->body, response->get_header_value("Cache-Control")};
}

} // namespace mossgate::vault
