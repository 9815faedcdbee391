#pragma once
#include <string_view>

namespace mossgate::app {

/// Whether `uri` is a page of the application-local origin: the scheme and the
/// host exactly as the origin names them, no user name, no port. The host of a
/// custom scheme is opaque to the URL parser (WHATWG URL), so "LOCALHOST" stays
/// a host of its own, and so would its origin be; the bridge and the vault
/// service know only "mossgate://localhost".
bool is_app_uri(std::string_view uri);

/// What the page, the user or the host asks a frame of the window to do.
enum class NavigationKind {
  /// Load `target` in place of the frame's current document.
  load,
  /// Open `target` in a new window (target "_blank", window.open, a middle click).
  new_window,
};

/// One navigation, as the web view reports it.
struct NavigationRequest {
  NavigationKind kind = NavigationKind::load;
  /// The URI the frame would load.
  std::string_view target;
  /// The URI the view shows now; "" while it has shown nothing yet.
  std::string_view current;
};

/// Whether the window follows `request`. It keeps to the application's own
/// pages: every URI of the application-local origin (a new fragment included,
/// since the UI routes by fragment), and "about:blank" only as the view's first
/// page. Everything else is refused: other origins and hosts, file:, data:,
/// blob: (its document would have the page's origin but not its URI, so the
/// bridge would refuse it anyway), javascript:, about:srcdoc; and every new window,
/// since site links reach the browser through the opener command.
bool allow_navigation(const NavigationRequest& request);

/// One response that a navigation of the window received.
struct NavigationResponse {
  /// The URI that answered.
  std::string_view uri;
  /// Whether the view can show the response's MIME type itself.
  bool displayable = false;
  /// The response's Content-Disposition header; "" when it has none.
  std::string_view content_disposition;
};

/// Whether the view shows `response`. A response that it cannot show, or that
/// asks to be saved (Content-Disposition: attachment), would become a download;
/// it is refused instead, as is any answer from outside the application.
bool allow_response(const NavigationResponse& response);

} // namespace mossgate::app
