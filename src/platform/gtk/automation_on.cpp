#include "platform/gtk/automation.hpp"

namespace mossgate::platform::gtk {
namespace {

WebKitWebView* hand_over_view(WebKitAutomationSession* /*session*/, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void session_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session,
                     gpointer view) {
  // WebKitWebDriver matches the capability browserName against this name.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "mossgate");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(hand_over_view), view);
}

void close_window(WebKitWebView* /*view*/, gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
}

} // namespace

bool automation_enabled() {
  return true;
}

void allow_automation(WebKitWebContext* context, WebKitWebView* view, GtkWidget* window) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(session_started), view);
  // Ending the WebDriver session closes the view; the program ends with it.
  g_signal_connect(view, "close", G_CALLBACK(close_window), window);
}

void configure_test_media(WebKitSettings* settings) {
  webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
}

} // namespace mossgate::platform::gtk
