#pragma once
#include "bundle/asset_table.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mossgate::bundle {

struct AssetResponse {
  int status;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

/// The path part of a request URI: no scheme, authority, query or fragment.
std::string_view request_path(std::string_view uri);

/// Answers one request of the web view to the application-local origin from the
/// table. Query and fragment play no part; "/" and unknown paths get the start
/// page; HTML documents carry the policy (`base_policy` plus their hashes).
AssetResponse serve_asset(const AssetTable& table, std::string_view base_policy,
                          std::string_view uri);

} // namespace mossgate::bundle
