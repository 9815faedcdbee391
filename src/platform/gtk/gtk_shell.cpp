#include "app/app_origin.hpp"
#include "app/bridge.hpp"
#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/automation.hpp"
#include "platform/gtk/bridge_endpoint.hpp"
#include "platform/gtk/context_menu_guard.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/gtk_desktop_services.hpp"
#include "platform/gtk/media_permissions.hpp"
#include "platform/gtk/navigation_guard.hpp"
#include "platform/gtk/own_environment.hpp"
#include "platform/shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace mossgate::platform {
namespace {

using gtk::GObjectPtr;

std::string css_colour(const app::Rgba& colour) {
  return "rgba(" + std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
         std::to_string(colour.blue) + "," + std::to_string(colour.alpha / 255.0) + ")";
}

/// The web view's own background shows only once the page commits; a CSS
/// background on the window gives the colour from the very first frame.
void paint_background(GtkWidget* window, const app::WindowConfig& config) {
  const GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
  const std::string rule = "window { background-color: " + css_colour(config.background) + "; }";
  gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                 GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void set_icon(GtkWidget* window, std::span<const unsigned char> rgba) {
  GBytes* bytes = g_bytes_new_static(rgba.data(), rgba.size());
  const GObjectPtr<GdkPixbuf> icon(
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, app::window_icon_size,
                                app::window_icon_size, app::window_icon_size * 4));
  g_bytes_unref(bytes);
  gtk_window_set_icon(GTK_WINDOW(window), icon.get());
}

GtkWidget* create_window(const app::WindowConfig& config, const app::AppContext& context) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window, std::string(config.label).c_str());
  gtk_window_set_title(GTK_WINDOW(window), std::string(config.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
  GdkGeometry limits{};
  limits.min_width = config.min_width;
  limits.min_height = config.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window),
                          config.centred ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_window_set_resizable(GTK_WINDOW(window), config.resizable ? TRUE : FALSE);
  gtk_window_set_decorated(GTK_WINDOW(window), config.decorated ? TRUE : FALSE);
  paint_background(window, config);
  set_icon(window, context.window_icon);
  return window;
}

/// The persistent profile: cache and web storage in the per-user data folder
/// named by the identifier.
GObjectPtr<WebKitWebContext> create_web_context(const app::AppContext& context) {
  const std::string folder =
      std::string(g_get_user_data_dir()) + "/" + std::string(context.metadata.identifier);
  const GObjectPtr<WebKitWebsiteDataManager> data(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", folder.c_str(),
                   "base-cache-directory", folder.c_str(), nullptr)));
  GObjectPtr<WebKitWebContext> web_context(
      webkit_web_context_new_with_website_data_manager(data.get()));
  // One local single-page UI that is never browsed: a browser's page and
  // memory caches would only cost memory here.
  webkit_web_context_set_cache_model(web_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return web_context;
}

WebKitWebView* create_web_view(WebKitWebContext* web_context, WebKitUserContentManager* content,
                               const app::WindowConfig& config) {
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", content,
      "is-controlled-by-automation", gtk::automation_enabled() ? TRUE : FALSE, nullptr));
  const GdkRGBA background{config.background.red / 255.0, config.background.green / 255.0,
                           config.background.blue / 255.0, config.background.alpha / 255.0};
  webkit_web_view_set_background_color(view, &background);
  // The UI is a few forms and lists: software compositing draws it well and
  // keeps the GL driver (about 70 MiB) out of the web process.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk::connect_media_permissions(view);
  // WebKitWebDriver's session is handed this same view (automation_on.cpp), so
  // the window a test drives keeps to the same rules as the user's.
  gtk::guard_navigation(view);
  gtk::guard_context_menu(view);
  return view;
}

} // namespace

Result<void> run_shell(const app::AppContext& context,
                       const std::vector<commands::NativeComponent>& components) {
  // The window's WM_CLASS (X11) and app id (Wayland) must be the desktop entry's name,
  // or the desktop does not group the window under its launcher. GTK sets the class
  // from the program name while it starts, so ours replaces it after that.
  const std::string identifier(context.metadata.identifier);
  g_set_prgname(identifier.c_str());
  g_set_application_name(std::string(context.metadata.product_name).c_str());
  auto own_environment = gtk::OwnEnvironment::apply();
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    const char* display = gdk_get_display_arg_name();
    return Error{std::string("cannot open display ") + (display != nullptr ? display : "")};
  }
  gdk_set_program_class(identifier.c_str());
  gtk::AssetSource assets{.table = context.assets, .base_policy = context.content_security_policy};
  const GObjectPtr<WebKitWebContext> web_context = create_web_context(context);
  gtk::register_asset_scheme(web_context.get(), assets);
  gtk::refuse_downloads(web_context.get());

  std::vector<std::string> scripts{app::bridge_page_script(context.bridge_token)};
  for (const auto& component : components) {
    scripts.insert(scripts.end(), component.page_scripts.begin(), component.page_scripts.end());
  }
  const app::Bridge bridge(context.permission_policy, context.bridge_token, components);
  gtk::GtkDesktopServices services(
      std::move(own_environment),
      gtk::DesktopNotifier(std::string(context.metadata.product_name), identifier));

  // The window list holds the one window "main"; the loop ends when it closes.
  std::vector<gtk::BridgeEndpoint> endpoints;
  endpoints.reserve(context.windows.size());
  for (const auto& config : context.windows) {
    GtkWidget* window = create_window(config, context);
    const GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    WebKitWebView* view = create_web_view(web_context.get(), content.get(), config);
    auto& endpoint =
        endpoints.emplace_back(gtk::BridgeEndpoint{.bridge = &bridge,
                                                   .services = &services,
                                                   .view = view,
                                                   .window_label = std::string(config.label)});
    gtk::connect_bridge(content.get(), scripts, endpoint);
    // The window list holds one window, so dialogs have one window to be modal
    // over, and notifications one window to bring up.
    services.set_window(GTK_WINDOW(window));
    gtk::allow_automation(web_context.get(), view, window);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    const std::string start = std::string(app::app_origin) + "/" + std::string(config.start_page);
    webkit_web_view_load_uri(view, start.c_str());
    gtk_widget_show_all(window);
  }
  gtk_main();
  return {};
}

} // namespace mossgate::platform
