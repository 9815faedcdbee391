#pragma once
#include <webkit2/webkit2.h>

namespace mossgate::platform::gtk {

/// Keeps `view` on the application's own pages by the navigation policy: it
/// decides every navigation, new-window request and response of the view,
/// never creates another view, and takes no dropped files or URLs.
void guard_navigation(WebKitWebView* view);

/// Cancels every download of `context` before anything is written to disk.
void refuse_downloads(WebKitWebContext* context);

} // namespace mossgate::platform::gtk
