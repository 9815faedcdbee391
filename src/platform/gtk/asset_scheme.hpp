#pragma once
#include "bundle/asset_handler.hpp"
#include "bundle/asset_table.hpp"

#include <string>
#include <webkit2/webkit2.h>

namespace mossgate::platform::gtk {

/// What the application-local scheme answers from.
struct AssetSource {
  const bundle::AssetTable* table;
  std::string base_policy;
};

/// The answer to one request of the application-local scheme: the asset
/// table's for the origin's own host, 404 for every other host of the scheme.
bundle::AssetResponse answer_scheme_request(const AssetSource& source, std::string_view uri);

/// Answers the application-local scheme of `context` from `source`, which must
/// outlive the context.
void register_asset_scheme(WebKitWebContext* context, AssetSource& source);

} // namespace mossgate::platform::gtk
