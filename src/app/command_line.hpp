#pragma once
// The desktop program's few arguments: everything else it needs is compiled in,
// so the command line only asks what it is (--version) and how to ask (--help).
#include "app/result.hpp"

#include <string>
#include <vector>

namespace mossgate::app {

enum class Launch { Window, Help, Version };

/// What the arguments after the program's name ask for; an error names the first stray one.
Result<Launch> read_command_line(const std::vector<std::string>& args);

/// The text of --help.
std::string usage();

} // namespace mossgate::app
