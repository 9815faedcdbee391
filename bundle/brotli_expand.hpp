#pragma once
#include "app/result.hpp"

#include <span>
#include <string>

namespace mossgate::bundle {

/// Expands Brotli data (RFC 7932) whose expanded size is known in advance.
Result<std::string> brotli_expand(std::span<const unsigned char> compressed,
                                  std::size_t expanded_size);

} // namespace mossgate::bundle
