#pragma once
#include <span>
#include <string>
#include <string_view>

namespace mossgate::bundle {

/// The policy of one HTML document: `base` (directives joined by "; ") with the
/// document's script hashes appended to its script-src directive.
std::string document_policy(std::string_view base, std::span<const std::string_view> hashes);

} // namespace mossgate::bundle
