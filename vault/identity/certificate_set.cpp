/*
 * Reads the two parts of a certificate answer: the document into a map of public keys, and the
 * Cache-Control header into a lifetime in seconds. The two lean opposite ways on bad input. The
 * document's unusable entries are skipped and it fails only when no key is left, while a single
 * doubtful max-age makes the whole lifetime 0.
 */
#include "identity/certificate_set.h"

#include "core/text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>

namespace mossgate::vault {
namespace {

// The casts matter: std::tolower is undefined for a negative char, which a header byte above 127
// can be.
bool sameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

/** Delta-seconds: digits only (a quoted value is tolerated, as the RFC asks). */
std::optional<std::int64_t> deltaSeconds(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  // Checked before from_chars, which would accept a minus sign and turn "-5" into a negative
  // lifetime.
  if (value.empty() || !std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int64_t seconds = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // More digits than fit are "a very long time", which the cap below makes a day.
  if (error == std::errc::result_out_of_range)
    return longestKeepSeconds;
  if (error != std::errc() || end != value.data() + value.size())
    return std::nullopt;
  return seconds;
}

} // namespace

Result<CertificateSet> readCertificateSet(std::string_view json) {
  // With exceptions turned off, malformed text comes back as a discarded value, which is no object
  // and so fails the check below.
  const auto document = nlohmann::json::parse(json, nullptr, false);
  if (!document.is_object())
    return fail("the certificate document is not a JSON object");
  CertificateSet keys;
  for (const auto& [keyId, pem] : document.items()) {
    if (keyId.empty() || !pem.is_string())
      continue;
    auto key = publicKeyOfCertificate(pem.get_ref<const std::string&>());
    if (key)
      keys.insert_or_assign(keyId, std::move(key).value());
  }
  if (keys.empty())
    return fail("the certificate document holds no usable RSA certificate");
  return keys;
}

std::int64_t freshSeconds(std::string_view cacheControl) {
  std::optional<std::int64_t> maxAge;
  bool maxAgeSeen = false;
  while (!cacheControl.empty()) {
    const auto comma = cacheControl.find(',');
    const std::string_view directive = trimHttpSpace(cacheControl.substr(0, comma));
    cacheControl =
        comma == std::string_view::npos ? std::string_view() : cacheControl.substr(comma + 1);
    const auto equals = directive.find('=');
    const std::string_view name = trimHttpSpace(directive.substr(0, equals));
    // The loop reads on after a max-age so that these win wherever they stand: "max-age=600,
    // no-store" gives 0.
    if (sameName(name, "no-store") || sameName(name, "no-cache"))
      return 0;
    if (!sameName(name, "max-age"))
      continue;
    if (maxAgeSeen || equals == std::string_view::npos)
      return 0;
    maxAgeSeen = true;
    maxAge = deltaSeconds(trimHttpSpace(directive.substr(equals + 1)));
    if (!maxAge)
      return 0;
  }
  // "max-age=600" gives 600, "max-age=172800" is cut to 86400, and a header that never names
  // max-age gives 0.
  return std::min(maxAge.value_or(0), longestKeepSeconds);
}

} // namespace mossgate::vault
