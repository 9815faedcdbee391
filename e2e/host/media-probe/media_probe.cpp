// A bare web view with the host's camera wiring, for the real-host tests.
// A view that WebKitWebDriver drives gets its camera requests answered by the
// WebDriver session, never by the host; this one is driven by nobody, so the
// host's own answers show.
//
// Usage: media-probe <page URI> <function body>
// Shows an empty page at the URI (any host of the application scheme), runs
// the body as an async function in it, prints the JSON of its result and ends.
#include "app/app_origin.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/media_permissions.hpp"

#include <cstdio>
#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

namespace {

using mossgate::platform::gtk::GObjectPtr;

struct Probe {
  std::string body;
  int status = 1;
};

void answer_empty_page(WebKitURISchemeRequest* request, gpointer /*data*/) {
  constexpr std::string_view page = "<!doctype html><title>media probe</title>";
  const GObjectPtr<GInputStream> stream(
      g_memory_input_stream_new_from_data(page.data(), static_cast<gssize>(page.size()), nullptr));
  webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(page.size()),
                                   "text/html");
}

void print_result(GObject* view, GAsyncResult* result, gpointer data) {
  auto& probe = *static_cast<Probe*>(data);
  GError* error = nullptr;
  const GObjectPtr<JSCValue> value(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error));
  if (error != nullptr) {
    std::fprintf(stderr, "%s\n", error->message);
    g_error_free(error);
  } else {
    const std::unique_ptr<gchar, decltype(&g_free)> json(jsc_value_to_json(value.get(), 0),
                                                         &g_free);
    std::printf("%s\n", json ? json.get() : "null");
    probe.status = 0;
  }
  gtk_main_quit();
}

void run_when_loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) {
    return;
  }
  const auto& probe = *static_cast<Probe*>(data);
  webkit_web_view_call_async_javascript_function(view, probe.body.c_str(), -1, nullptr, nullptr,
                                                 nullptr, nullptr, print_result, data);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: media-probe <page URI> <function body>\n");
    return 2;
  }
  gtk_init(nullptr, nullptr);
  Probe probe{.body = argv[2]};

  const GObjectPtr<WebKitWebContext> context(webkit_web_context_new_ephemeral());
  const std::string scheme(mossgate::app::app_scheme);
  webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), answer_empty_page, nullptr,
                                         nullptr);
  // A secure context, as the host's own scheme is, or the camera API is missing.
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context.get()), scheme.c_str());

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context.get()));
  mossgate::platform::gtk::connect_media_permissions(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(run_when_loaded), &probe);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, argv[1]);
  gtk_main();
  gtk_widget_destroy(window);
  return probe.status;
}
