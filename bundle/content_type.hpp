#pragma once
#include <string_view>

namespace mossgate::bundle {

/// The content type of a bundle file, from its name's extension.
std::string_view content_type_for(std::string_view key);

/// Whether the file is an HTML document (and so is served with the policy).
bool is_html_document(std::string_view key);

} // namespace mossgate::bundle
