#pragma once
#include <string_view>

namespace mossgate::app {

/// The product's identity, compiled in and never changed at run time.
struct Metadata {
  std::string_view product_name;
  std::string_view version;
  /// Also names the web view's per-user data folder.
  std::string_view identifier;
};

inline constexpr Metadata metadata{
    .product_name = "Mossgate",
    .version = "0.1.0",
    .identifier = "com.quillmarsh.mossgate",
};

} // namespace mossgate::app
