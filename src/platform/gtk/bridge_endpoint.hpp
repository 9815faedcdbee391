#pragma once
#include "app/bridge.hpp"
#include "platform/desktop_services.hpp"

#include <string>
#include <webkit2/webkit2.h>

namespace mossgate::platform::gtk {

/// Connects the bridge to one web view: the page script at document start in
/// the top frame of the application origin, and the message handler whose
/// promise replies carry results and refusals.
struct BridgeEndpoint {
  const app::Bridge* bridge;
  DesktopServices* services;
  WebKitWebView* view;
  std::string window_label;
};

/// Adds `scripts` (bridge script first) to `manager` and routes its bridge
/// messages to `endpoint`, which must outlive the manager.
void connect_bridge(WebKitUserContentManager* manager, const std::vector<std::string>& scripts,
                    BridgeEndpoint& endpoint);

} // namespace mossgate::platform::gtk
