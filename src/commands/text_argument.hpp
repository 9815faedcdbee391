#pragma once
#include "app/result.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace mossgate::commands {

/// The required text argument `key` of `command`, or the refusal naming both.
inline Result<std::string> text_argument(const nlohmann::json& args, std::string_view command,
                                         std::string_view key) {
  if (args.is_object()) {
    const auto found = args.find(key);
    if (found != args.end() && found->is_string()) {
      return found->get<std::string>();
    }
  }
  return Error{"The command " + std::string(command) + " needs the text argument " +
               std::string(key) + "."};
}

} // namespace mossgate::commands
