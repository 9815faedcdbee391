#pragma once
#include <string_view>

namespace mossgate::app {

// WebKitGTK cannot answer http: requests itself, so the application-local
// origin is a custom scheme on the reserved local host name.
inline constexpr std::string_view app_scheme = "mossgate";
inline constexpr std::string_view app_origin = "mossgate://localhost";

/// The origin ("scheme://host[:port]") of an absolute URI, or "" when it has none.
std::string_view origin_of(std::string_view uri);

} // namespace mossgate::app
