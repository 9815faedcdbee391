#include "platform/gtk/media_permissions.hpp"

#include "app/media_policy.hpp"
#include "platform/gtk/automation.hpp"

#include <memory>

namespace mossgate::platform::gtk {
namespace {

/// The page that asks. WebKitGTK names neither the frame nor the origin of a
/// permission request, so the view's current URI stands for the requester, as
/// for the bridge. That holds because the content security policy allows no
/// frames (frame-src 'none'); even without it, a frame of another origin could
/// reach the camera only where the page's iframe names it in allow="camera".
app::PermissionRequest describe(WebKitWebView* view, WebKitPermissionRequest* request) {
  const gchar* uri = webkit_web_view_get_uri(view);
  app::PermissionRequest described{.page_uri = uri != nullptr ? uri : "", .top_frame = true};
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    described.kind = app::PermissionKind::user_media;
    described.video = webkit_user_media_permission_is_for_video_device(media) != FALSE;
    described.audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE;
    described.display_capture = webkit_user_media_permission_is_for_display_device(media) != FALSE;
  }
  return described;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                               gpointer /*data*/) {
  // Every kind is decided here: WebKit's own default grants pointer lock.
  if (app::allow_permission(describe(view, request))) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

gboolean on_query_permission_state(WebKitWebView* /*view*/, WebKitPermissionStateQuery* query,
                                   gpointer /*data*/) {
  WebKitSecurityOrigin* origin = webkit_permission_state_query_get_security_origin(query);
  const std::unique_ptr<gchar, decltype(&g_free)> text(
      origin != nullptr ? webkit_security_origin_to_string(origin) : nullptr, &g_free);
  const auto state =
      app::permission_state(webkit_permission_state_query_get_name(query), text ? text.get() : "");
  webkit_permission_state_query_finish(query, state == app::PermissionState::granted
                                                  ? WEBKIT_PERMISSION_STATE_GRANTED
                                                  : WEBKIT_PERMISSION_STATE_DENIED);
  return TRUE;
}

} // namespace

void connect_media_permissions(WebKitWebView* view) {
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query_permission_state), nullptr);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  configure_test_media(settings);
}

} // namespace mossgate::platform::gtk
