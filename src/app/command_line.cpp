/*
 * Turns the program's arguments into one of three launch modes or an error, and holds the help
 * text.
 */
#include "app/command_line.hpp"

namespace mossgate::app {

Result<Launch> read_command_line(const std::vector<std::string>& args) {
  if (args.empty()) {
    return Launch::Window;
  }
  const std::string& first = args.front();
  const bool help = first == "--help" || first == "-h";
  if (help || first == "--version") {
    // "--help --version" is an error here rather than a choice between the two.
    if (args.size() > 1) {
      return Error{first + " comes alone"};
    }
    return help ? Launch::Help : Launch::Version;
  }
  // Only the first argument is judged: "foo --help" reports foo as unexpected.
  return Error{(first.starts_with('-') ? "unknown option " : "unexpected argument ") + first};
}

std::string usage() {
  return R"(Usage: mossgate [--help | --version]

Mossgate, the shared authenticator: opens its window. The vault service it
signs in to and its other settings are compiled in from the build profile.

Options:
  --help     show this text
  --version  print the version
)";
}

} // namespace mossgate::app
