#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace mossgate::bundle {

/// The bodies of the inline scripts (script elements without src) of an HTML document.
std::vector<std::string_view> inline_scripts(std::string_view html);

/// The policy source for a script body: "sha256-" and its base64 SHA-256 digest.
std::string script_hash(std::string_view script);

} // namespace mossgate::bundle
