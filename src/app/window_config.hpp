#pragma once
#include <cstdint>
#include <string_view>

namespace mossgate::app {

struct Rgba {
  std::uint8_t red, green, blue, alpha;
};

/// One window of the window list. Settings not named here are the system's
/// defaults; the web view's zoom shortcuts stay off because WebKitGTK has none.
struct WindowConfig {
  std::string_view label;
  /// Resolved against the application-local origin.
  std::string_view start_page;
  std::string_view title;
  int width, height;         // logical pixels
  int min_width, min_height; // logical pixels
  bool centred;
  bool resizable;
  bool decorated;
  /// Shown by the window from its first frame, before the page paints.
  Rgba background;
};

inline constexpr WindowConfig main_window{
    .label = "main",
    .start_page = "index.html",
    .title = "Mossgate",
    .width = 1440,
    .height = 960,
    .min_width = 850,
    .min_height = 650,
    .centred = false,
    .resizable = true,
    .decorated = true,
    .background = {250, 243, 238, 255},
};

} // namespace mossgate::app
