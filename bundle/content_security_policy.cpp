/*
 * Inserts quoted hashes at the end of the script-src directive, and returns the base unchanged
 * when there is no such directive.
 */
#include "bundle/content_security_policy.hpp"

namespace mossgate::bundle {

std::string document_policy(std::string_view base, std::span<const std::string_view> hashes) {
  std::string policy(base);
  if (hashes.empty()) {
    return policy;
  }
  constexpr std::string_view directive = "script-src ";
  const auto start = policy.starts_with(directive) ? 0 : policy.find("; " + std::string(directive));
  if (start == std::string::npos) {
    return policy;
  }
  // `start` may point at the separator before the directive, which must be skipped: in
  // "default-src 'self'; script-src 'self'" it is 18, so the search begins at 20.
  auto end = policy.find(';', start == 0 ? 0 : start + 2);
  if (end == std::string::npos) {
    end = policy.size();
  }
  std::string sources;
  for (const auto hash : hashes) {
    sources += " '" + std::string(hash) + "'";
  }
  policy.insert(end, sources);
  return policy;
}

} // namespace mossgate::bundle
