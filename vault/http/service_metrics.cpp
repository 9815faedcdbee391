/*
 * Counts answered requests and writes the totals as Prometheus text, together with the token and
 * connection figures that the caller passes in. Counting and rendering take the same lock for the
 * request counts and the histogram, so these agree with each other within one scrape. Store errors
 * are an atomic outside that lock, so a scrape may show an error before the request it belongs to.
 */
#include "http/service_metrics.h"

#include <sstream>

namespace mossgate::vault {
namespace {

constexpr std::string_view prefix = "mossgate_vault_";

// A failure with any other code is counted by its route and status alone.
bool isStoreError(std::string_view failureCode) {
  return failureCode == "storage-error" || failureCode == "store-unavailable";
}

void describe(std::ostringstream& out, std::string_view name, std::string_view type,
              std::string_view help) {
  out << "# HELP " << prefix << name << ' ' << help << "\n# TYPE " << prefix << name << ' ' << type
      << '\n';
}

} // namespace

void ServiceMetrics::countRequest(std::string_view route, int status, std::chrono::nanoseconds took,
                                  std::string_view failureCode) {
  if (isStoreError(failureCode))
    ++storeErrors_;
  const double seconds = std::chrono::duration<double>(took).count();
  const std::lock_guard lock(lock_);
  ++requests_[{route, status}];
  // Buckets are cumulative, as the format wants: a request counts in each one whose bound it does
  // not exceed. One of 0.03 s adds to the seven buckets from 0.05 to 10; one of 12 s adds to none
  // of them and shows only under +Inf.
  for (std::size_t i = 0; i < bucketBounds.size(); ++i) {
    if (seconds <= bucketBounds[i])
      ++buckets_[i];
  }
  ++observed_;
  secondsSum_ += seconds;
}

std::string ServiceMetrics::render(const TokenGateCounters& identity,
                                   std::size_t openConnections) const {
  std::ostringstream out;
  // Keeps the decimal point a dot and the digits ungrouped whatever the process's global locale
  // is; a count written as "1,234" could not be parsed.
  out.imbue(std::locale::classic());
  {
    const std::lock_guard lock(lock_);
    describe(out, "requests_total", "counter", "Answered requests by route template and status.");
    for (const auto& [key, count] : requests_) {
      // Label values are written without escaping, so a route template must hold no quote,
      // backslash or line break.
      out << prefix << "requests_total{route=\"" << key.first << "\",status=\"" << key.second
          << "\"} " << count << '\n';
    }
    describe(out, "request_duration_seconds", "histogram",
             "Time from a request's head to its answer.");
    for (std::size_t i = 0; i < bucketBounds.size(); ++i) {
      out << prefix << "request_duration_seconds_bucket{le=\"" << bucketBounds[i] << "\"} "
          << buckets_[i] << '\n';
    }
    // The +Inf bucket has to equal the count, so both lines print the same number, read under one
    // lock.
    out << prefix << "request_duration_seconds_bucket{le=\"+Inf\"} " << observed_ << '\n'
        << prefix << "request_duration_seconds_sum " << secondsSum_ << '\n'
        << prefix << "request_duration_seconds_count " << observed_ << '\n';
  }
  // The lock is released by now: the rest comes from the arguments and the atomic, and requests
  // being counted need not wait for it.
  describe(out, "token_verdicts_total", "counter", "Bearer token checks by verdict.");
  for (const auto& [verdict, count] : identity.verdicts)
    out << prefix << "token_verdicts_total{verdict=\"" << verdict << "\"} " << count << '\n';
  describe(out, "identity_lookups_total", "counter",
           "Account lookups asked of the identity provider.");
  out << prefix << "identity_lookups_total " << identity.providerLookups << '\n';
  describe(out, "identity_lookup_failures_total", "counter",
           "Account lookups the identity provider did not answer with a verdict.");
  out << prefix << "identity_lookup_failures_total " << identity.providerLookupsUnavailable << '\n';
  describe(out, "identity_certificate_fetches_total", "counter",
           "Fetches of the identity provider's signing certificates.");
  out << prefix << "identity_certificate_fetches_total " << identity.certificateFetches << '\n';
  describe(out, "identity_certificate_fetch_failures_total", "counter",
           "Fetches of the signing certificates that failed; the keys held are kept.");
  out << prefix << "identity_certificate_fetch_failures_total " << identity.certificateFetchesFailed
      << '\n';
  describe(out, "store_errors_total", "counter", "Requests that failed in the store.");
  out << prefix << "store_errors_total " << storeErrors_.load() << '\n';
  describe(out, "open_connections", "gauge", "Client connections open now.");
  out << prefix << "open_connections " << openConnections << '\n';
  return out.str();
}

} // namespace mossgate::vault
