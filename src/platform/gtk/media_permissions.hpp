#pragma once
#include <webkit2/webkit2.h>

namespace mossgate::platform::gtk {

/// Turns on the camera API of `view` and answers every permission request and
/// permission-state query of its pages by the media policy: the camera for the
/// application's own page, an explicit refusal for everything else.
void connect_media_permissions(WebKitWebView* view);

} // namespace mossgate::platform::gtk
