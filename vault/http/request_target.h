// The request target of an HTTP request ("/api/accounts?includeCodes=true")
// split into the decoded path that routes match and the query parameters.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mossgate::vault {

struct RequestTarget {
  std::string path;                                       // percent-decoded; "+" stays "+"
  std::vector<std::pair<std::string, std::string>> query; // decoded, "+" read as a space

  /** The first value of query parameter `name`, or "" when it is absent. */
  [[nodiscard]] std::string param(std::string_view name) const;
};

/** Splits and decodes a request target; a malformed escape is kept as it was sent. */
RequestTarget parseTarget(std::string_view target);

} // namespace mossgate::vault
