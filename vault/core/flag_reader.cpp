/*
 * Walks the arguments once, splitting each into flag and value and passing the pair to the
 * caller's function, so the meaning of a flag stays with the caller. Flags handed over before an
 * error or a help request have already been applied.
 */
#include "core/flag_reader.h"

#include <algorithm>
#include <iostream>

namespace mossgate::vault {

Result<FlagsRead>
readFlags(const std::vector<std::string>& args, std::span<const char* const> known,
          const std::function<Status(const std::string& flag, const std::string& value)>& apply) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h")
      return FlagsRead::Help;
    const auto equals = arg.find('=');
    // Without '=' this is the whole argument. Only the first '=' splits: "--a=b=c" has the value
    // "b=c", and "--a=" an empty one.
    const std::string flag = arg.substr(0, equals);
    if (std::ranges::find(known, flag) == known.end()) {
      return fail(arg.rfind("--", 0) == 0 ? "unknown option " + flag
                                          : "unexpected argument " + arg);
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // Steps past the value, so the loop does not read it as a flag.
      value = args[++i];
    } else {
      return fail(flag + " needs a value");
    }
    if (auto applied = apply(flag, value); !applied)
      return fail(applied.error());
  }
  return FlagsRead::All;
}

int refuseUsage(const std::string& message) {
  std::cerr << "mossgate-vault: " << message << "\nTry mossgate-vault --help.\n";
  return exitUsage;
}

} // namespace mossgate::vault
