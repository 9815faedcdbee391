#pragma once
#include "app/result.hpp"

#include <string>
#include <string_view>

namespace mossgate::platform {

/// Replaces the file `name` (a single path part) in `directory` with `text`,
/// readable and writable by the user alone (0600) whether it existed or not.
/// The text goes to a new temporary file beside it, is synced to disk and then
/// renamed over `name`, so `name` never shows a half-written file; after a
/// failure the temporary file is gone and the error reads "The file could not
/// be saved: " with the system's reason. A symbolic link at `name` is replaced
/// by the file, never written through.
Result<void> write_private_file(const std::string& directory, const std::string& name,
                                std::string_view text);

} // namespace mossgate::platform
