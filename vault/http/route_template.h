// Route templates such as "/api/accounts/:id/code", matched against a request
// path one segment at a time: the work is linear in the path and needs no
// stack beyond this frame, whatever a client sends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mossgate::vault {

/**
 * The value of the template's ":id" segment when `path` has the template's
 * shape ("" for a template without one), or nothing when it does not. A
 * ":id" segment matches one non-empty segment; every other segment only itself.
 */
std::optional<std::string> matchRoute(std::string_view routeTemplate, std::string_view path);

} // namespace mossgate::vault
