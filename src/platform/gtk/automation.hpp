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

/// Gives the web view stand-in capture devices, so that tests see a camera on
/// machines without one; a no-op in the release program.
void configure_test_media(WebKitSettings* settings);

} // namespace mossgate::platform::gtk
