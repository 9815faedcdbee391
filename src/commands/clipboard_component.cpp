#include "commands/native_component.hpp"
#include "commands/text_argument.hpp"

#include <chrono>
#include <cstdint>

namespace mossgate::commands {
namespace {

/// The longest a copy may wait to be forgotten: an hour is already far beyond
/// any use of a code or a password pasted elsewhere.
constexpr std::int64_t max_forget_seconds = 3600;

/// The optional forgetAfterSeconds argument: nothing when absent, a whole number
/// of seconds from 1 to an hour otherwise.
Result<std::optional<std::chrono::seconds>> forget_after(const nlohmann::json& args) {
  const auto found = args.find("forgetAfterSeconds");
  if (found == args.end()) {
    return std::optional<std::chrono::seconds>();
  }
  if (found->is_number_integer()) {
    const auto seconds = found->get<std::int64_t>();
    if (seconds >= 1 && seconds <= max_forget_seconds) {
      return std::optional<std::chrono::seconds>(seconds);
    }
  }
  return Error{"The command writeClipboardText needs forgetAfterSeconds as a whole number of "
               "seconds from 1 to " +
               std::to_string(max_forget_seconds) + "."};
}

} // namespace

NativeComponent clipboard_component() {
  // The optional "label" argument only describes the text; the clipboard needs none.
  CommandRunner write_text = [](const nlohmann::json& args, platform::DesktopServices& services,
                                CommandDone done) {
    auto text = text_argument(args, "writeClipboardText", "text");
    if (!text.ok()) {
      return done(Error{text.error()});
    }
    const auto forget = forget_after(args);
    if (!forget.ok()) {
      return done(Error{forget.error()});
    }
    services.write_clipboard_text(std::move(text).value(), forget.value(),
                                  without_value(std::move(done)));
  };
  return {.name = "clipboard",
          .commands = {{.name = "writeClipboardText", .run = std::move(write_text)}},
          .page_scripts = {}};
}

} // namespace mossgate::commands
