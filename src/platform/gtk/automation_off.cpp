/*
 * Leaves the automation hooks inert: callers may call them unconditionally, and context, view and
 * settings stay untouched.
 */
#include "platform/gtk/automation.hpp"

namespace mossgate::platform::gtk {

bool automation_enabled() {
  return false;
}

void allow_automation(WebKitWebContext* /*context*/, WebKitWebView* /*view*/,
                      GtkWidget* /*window*/) {}

void configure_test_media(WebKitSettings* /*settings*/) {}

} // namespace mossgate::platform::gtk
