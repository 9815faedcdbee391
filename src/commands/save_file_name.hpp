#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace mossgate::commands {

/// The name proposed when the page suggests nothing usable.
inline constexpr std::string_view fallback_save_file_name = "mossgate-export.txt";

/// The longest file name most file systems take, in bytes (NAME_MAX).
inline constexpr std::size_t max_file_name_bytes = 255;

/// The name the save chooser proposes for the page's `suggested` name: its last
/// path part ("/" and "\" both separate parts), without control characters or
/// broken UTF-8, cut at a character boundary to at most 255 bytes. "." and ".."
/// name no file, so they, like an empty name, give the fallback name.
std::string save_file_name(std::string_view suggested);

} // namespace mossgate::commands
