/*
 * Gathers the compiled-in window, policies, assets and icon into one context, and returns an error
 * instead when the start page or the icon is unusable.
 */
#include "app/context.hpp"

#include "app/bridge_token.hpp"
#include "app/window_icon.hpp"

#include <build_profile.hpp>

namespace mossgate::app {

Result<AppContext> build_context() {
  const bundle::AssetTable& assets = bundle::embedded_assets();
  // "/" and "index.html" make "/index.html", the path looked up in the asset table.
  std::string start_page = "/";
  start_page += main_window.start_page;
  if (bundle::find_asset(assets, start_page) == nullptr) {
    return Error{"the embedded bundle has no start page"};
  }
  const auto icon = window_icon_rgba();
  // Four bytes a pixel: 32 x 32 x 4 = 4096.
  if (icon.size() != std::size_t{window_icon_size} * window_icon_size * 4) {
    return Error{"the window icon is not 32 x 32 RGBA"};
  }
  std::random_device random; // the operating system's entropy source
  // Each call draws a new token, so the bridge and its script must take theirs from the same
  // context.
  return AppContext{
      .metadata = metadata,
      .windows = {main_window},
      .content_security_policy = std::string(build_profile::content_security_policy),
      .permission_policy = permission_policy(build_profile::site_host),
      .assets = &assets,
      .window_icon = icon,
      .bridge_token = bridge_token(random),
  };
}

} // namespace mossgate::app
