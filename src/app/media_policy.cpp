/*
 * Answers permission requests and permission queries alike: only the camera, and only for the
 * application origin.
 */
#include "app/media_policy.hpp"

#include "app/app_origin.hpp"

namespace mossgate::app {
namespace {

bool is_app_origin(std::string_view uri) {
  return origin_of(uri) == app_origin;
}

} // namespace

bool allow_permission(const PermissionRequest& request) {
  return request.kind == PermissionKind::user_media && request.video && !request.audio &&
         !request.display_capture && request.top_frame && is_app_origin(request.page_uri);
}

PermissionState permission_state(std::string_view name, std::string_view origin) {
  return name == "camera" && is_app_origin(origin) ? PermissionState::granted
                                                   : PermissionState::denied;
}

} // namespace mossgate::app
