#pragma once
#include <string_view>

namespace mossgate::app {

/// The kinds of web-view permission request the host tells apart; only a
/// request for a capture device can ever be granted.
enum class PermissionKind { user_media, other };

/// One permission request as the web view reports it.
struct PermissionRequest {
  PermissionKind kind = PermissionKind::other;
  bool video = false;
  bool audio = false;
  bool display_capture = false;
  /// The URI, or the bare origin, of the page that asks.
  std::string_view page_uri;
  bool top_frame = false;
};

/// Whether the host grants `request`. The one grant is the camera for QR
/// scanning: video without sound, no screen capture, asked by the top frame of
/// the application origin. Everything else (microphone, screen, geolocation,
/// notifications, clipboard, pointer lock…) is refused.
bool allow_permission(const PermissionRequest& request);

/// Answers to a page's question about the state of one permission.
enum class PermissionState { granted, denied };

/// The state of the permission `name` ("camera", "microphone", "geolocation"…)
/// for `origin` (an origin or a URI): granted exactly where allow_permission
/// would grant a request without asking anyone, denied everywhere else.
PermissionState permission_state(std::string_view name, std::string_view origin);

} // namespace mossgate::app
