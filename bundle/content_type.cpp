/*
 * Classifies a bundle file by the ending of its key alone; the match is case-sensitive, so
 * "/A.PNG" gets the generic binary type.
 */
#include "bundle/content_type.hpp"

#include <array>
#include <utility>

namespace mossgate::bundle {
namespace {

// No extension here is the ending of another (".woff2" does not end in ".woff"), so the order does
// not affect the result.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> types{{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".css", "text/css"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
}};

} // namespace

std::string_view content_type_for(std::string_view key) {
  for (const auto& [extension, type] : types) {
    if (key.ends_with(extension)) {
      return type;
    }
  }
  return "application/octet-stream";
}

bool is_html_document(std::string_view key) {
  return key.ends_with(".html");
}

} // namespace mossgate::bundle
