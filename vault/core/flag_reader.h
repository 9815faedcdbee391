// The command line's grammar, shared by the service and its maintenance
// commands: flags written "--flag value" or "--flag=value", and --help.
#pragma once

#include "core/result.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace mossgate::vault {

enum class FlagsRead { All, Help };

/**
 * Hands each flag of `known` with its value to `apply`, in order; stops at an
 * unknown flag, a stray argument, a flag without a value or the first error
 * of `apply`. "--help" or "-h" anywhere ends reading with Help.
 */
Result<FlagsRead>
readFlags(const std::vector<std::string>& args, std::span<const char* const> known,
          const std::function<Status(const std::string& flag, const std::string& value)>& apply);

/** The exit status of a command line that was not understood. */
constexpr int exitUsage = 2;

/** Says on stderr what was wrong with the command line, and where help is; returns exitUsage. */
int refuseUsage(const std::string& message);

} // namespace mossgate::vault
