#pragma once
#include <webkit2/webkit2.h>

namespace mossgate::platform::gtk {

/// Trims every context menu of `view` to the entries the context menu policy
/// keeps (plain text editing), and shows none when nothing is left.
void guard_context_menu(WebKitWebView* view);

} // namespace mossgate::platform::gtk
