// The certificate address as the tests script it: the document it answers
// (or its failure), and how often it was asked.
#pragma once

#include "identity/certificate_source.h"

#include <mutex>

namespace mossgate::vault {

class ScriptedCertificates final : public CertificateSource {
public:
  Result<CertificateDocument> fetch() override {
    const std::lock_guard lock(mutex_);
    ++fetches_;
    return answer_;
  }

  void publish(std::string body, std::string cacheControl = "public, max-age=3600") {
    const std::lock_guard lock(mutex_);
    answer_ = CertificateDocument{std::move(body), std::move(cacheControl)};
  }
  void goDown() {
    const std::lock_guard lock(mutex_);
    answer_ = fail("the certificate address answered 503");
  }
  int fetches() {
    const std::lock_guard lock(mutex_);
    return fetches_;
  }

private:
  std::mutex mutex_;
  Result<CertificateDocument> answer_ = fail("nothing published yet");
  int fetches_ = 0;
};

} // namespace mossgate::vault
