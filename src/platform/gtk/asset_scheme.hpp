#pragma once
#include <string>
#include <webkit2/webkit2.h>

#include "bundle/asset_table.hpp"

namespace mossgate::platform::gtk {

/// What the application-local scheme answers from.
struct AssetSource {
  const bundle::AssetTable* table;
  std::string base_policy;
};

/// Answers the application-local scheme of `context` from `source`, which must
/// outlive the context.
void register_asset_scheme(WebKitWebContext* context, const AssetSource& source);

} // namespace mossgate::platform::gtk
