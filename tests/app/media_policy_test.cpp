#include "app/media_policy.hpp"

#include <gtest/gtest.h>

namespace mossgate::app {
namespace {

/// The one request the host grants: the camera alone, for the application's own page.
constexpr PermissionRequest camera{.kind = PermissionKind::user_media,
                                   .video = true,
                                   .audio = false,
                                   .display_capture = false,
                                   .page_uri = "mossgate://localhost/index.html#/dashboard",
                                   .top_frame = true};

PermissionRequest with_uri(std::string_view uri) {
  PermissionRequest request = camera;
  request.page_uri = uri;
  return request;
}

TEST(MediaPolicy, GrantsTheCameraWithoutSoundToTheTopFrameOfTheAppOnly) {
  struct Case {
    const char* what;
    PermissionRequest request;
    bool granted;
  };
  auto changed = [](auto change) {
    PermissionRequest request = camera;
    change(request);
    return request;
  };
  const Case cases[] = {
      {"camera", camera, true},
      {"bare origin", with_uri("mossgate://localhost"), true},
      {"camera and microphone", changed([](auto& r) { r.audio = true; }), false},
      {"microphone", changed([](auto& r) {
         r.video = false;
         r.audio = true;
       }),
       false},
      {"no device", changed([](auto& r) { r.video = false; }), false},
      {"screen", changed([](auto& r) { r.display_capture = true; }), false},
      {"subframe", changed([](auto& r) { r.top_frame = false; }), false},
      {"other kind", changed([](auto& r) { r.kind = PermissionKind::other; }), false},
      {"default request", PermissionRequest{}, false},
  };
  for (const auto& [what, request, granted] : cases) {
    EXPECT_EQ(allow_permission(request), granted) << what;
  }
}

TEST(MediaPolicy, RefusesTheCameraToEveryOtherOrigin) {
  const char* const uris[] = {
      "mossgate://localhost.evil/index.html",
      "mossgate://localhost:8080/index.html",
      "mossgate://localhost@evil/index.html",
      "mossgate://other/index.html",
      "mossgate://LOCALHOST/index.html",
      "https://localhost/index.html",
      "http://localhost",
      "blob:mossgate://localhost/5f0e",
      "mossgate:localhost/index.html",
      "mossgate:///localhost",
      "https://evil.example/mossgate://localhost",
      "about:blank",
      "",
  };
  for (const char* uri : uris) {
    EXPECT_FALSE(allow_permission(with_uri(uri))) << uri;
  }
}

TEST(MediaPolicy, ReportsTheCameraAsGrantedToTheAppAndEverythingElseAsDenied) {
  struct Case {
    const char* name;
    const char* origin;
    PermissionState state;
  };
  const Case cases[] = {
      {"camera", "mossgate://localhost", PermissionState::granted},
      {"camera", "mossgate://localhost/index.html", PermissionState::granted},
      {"microphone", "mossgate://localhost", PermissionState::denied},
      {"geolocation", "mossgate://localhost", PermissionState::denied},
      {"notifications", "mossgate://localhost", PermissionState::denied},
      {"display-capture", "mossgate://localhost", PermissionState::denied},
      {"Camera", "mossgate://localhost", PermissionState::denied},
      {"", "mossgate://localhost", PermissionState::denied},
      {"camera", "mossgate://localhost.evil", PermissionState::denied},
      {"camera", "https://localhost", PermissionState::denied},
      {"camera", "", PermissionState::denied},
  };
  for (const auto& [name, origin, state] : cases) {
    EXPECT_EQ(permission_state(name, origin), state) << name << " " << origin;
  }
}

} // namespace
} // namespace mossgate::app
