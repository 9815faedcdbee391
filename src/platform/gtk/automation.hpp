#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace mossgate::platform::gtk {

// Two link-time variants: automation_off.cpp in the release program,
// automation_on.cpp in mossgate-automation, which WebKitWebDriver drives.

/// Whether the web view is created under the control of an automation session.
bool automation_enabled();

/// Lets WebKitWebDriver take over `view` of `window`; a no-op in the release program.
void allow_automation(WebKitWebContext* context, WebKitWebView* view, GtkWidget* window);

} // namespace mossgate::platform::gtk
