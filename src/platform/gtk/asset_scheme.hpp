#pragma once
#include "bundle/asset_table.hpp"

#include <string>
#include <webkit2/webkit2.h>

namespace mossgate::platform::gtk {

/// What the application-local scheme answers from.
struct AssetSource {
  const bundle::AssetTable* table;
  std::string base_policy;
};

/// Answers the application-local scheme of `context` from `source`, which must
/// outlive the context.
void register_asset_scheme(WebKitWebContext* context, AssetSource& source);

} // namespace mossgate::platform::gtk
