#pragma once
#include "app/metadata.hpp"
#include "app/permission_policy.hpp"
#include "app/result.hpp"
#include "app/window_config.hpp"
#include "bundle/asset_table.hpp"

#include <span>
#include <string>
#include <vector>

namespace mossgate::app {

/// Everything compiled into the program that the shell needs to open the window.
struct AppContext {
  Metadata metadata;
  std::vector<WindowConfig> windows;
  /// The policy of HTML documents before their per-document script hashes.
  std::string content_security_policy;
  PermissionPolicy permission_policy;
  const bundle::AssetTable* assets;
  /// 32 x 32 RGBA pixels, row by row.
  std::span<const unsigned char> window_icon;
  /// Per-launch secret shared only with the injected bridge script.
  std::string bridge_token;
};

inline constexpr int window_icon_size = 32;

/// Builds the context from the compiled-in data; fails when a part is unusable.
Result<AppContext> build_context();

/// Builds the context on a thread with an 8 MiB stack and waits for it, so the
/// main thread's stack (1 MiB on Windows) is not used for it.
Result<AppContext> build_context_on_large_stack();

} // namespace mossgate::app
