#pragma once
#include <span>

namespace mossgate::app {

/// The window icon compiled in from icons/window-icon-32.rgba.
std::span<const unsigned char> window_icon_rgba();

} // namespace mossgate::app
