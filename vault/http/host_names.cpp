/*
 * Keeps the accepted Host values in lower case and lowers each incoming one the same way, so the
 * lookup is plain string equality.
 */
#include "http/host_names.h"

#include <algorithm>

namespace mossgate::vault {
namespace {

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

} // namespace

HostNames::HostNames(std::vector<std::string> names) : names_(std::move(names)) {
  for (auto& name : names_)
    name = asciiLower(name);
}

std::vector<std::string> HostNames::loopback(int port) {
  std::vector<std::string> names = {"localhost", "127.0.0.1", "[::1]"};
  // Every name gets the port: with 8080 the list holds "localhost:8080", and a bare "localhost"
  // does not match it.
  for (auto& name : names)
    name.append(":").append(std::to_string(port));
  return names;
}

bool HostNames::allows(std::string_view host) const {
  return !host.empty() && std::ranges::find(names_, asciiLower(host)) != names_.end();
}

} // namespace mossgate::vault
