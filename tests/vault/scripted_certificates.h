// The certificate address as the tests script it: the document it answers
// (or its failure), how often it was asked, and fetches held until released.
#pragma once

#include "identity/certificate_source.h"

#include <condition_variable>
#include <mutex>

namespace mossgate::vault {

class ScriptedCertificates final : public CertificateSource {
public:
  Result<CertificateDocument> fetch() override {
    std::unique_lock lock(mutex_);
    ++fetches_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_; });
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
  /** Fetches wait from now on until release(), as a slow address keeps them. */
  void hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    const std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  /** Waits until `count` fetches have begun. */
  void awaitFetches(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return fetches_ >= count; });
  }
  int fetches() {
    const std::lock_guard lock(mutex_);
    return fetches_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  Result<CertificateDocument> answer_ = fail("nothing published yet");
  int fetches_ = 0;
  bool held_ = false;
};

} // namespace mossgate::vault
