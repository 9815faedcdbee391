#include "commands/native_component.hpp"
#include "commands/text_argument.hpp"

namespace mossgate::commands {

NativeComponent clipboard_component() {
  // The optional "label" argument only describes the text; the clipboard needs none.
  CommandRunner write_text = [](const nlohmann::json& args, platform::DesktopServices& services,
                                CommandDone done) {
    auto text = text_argument(args, "writeClipboardText", "text");
    if (!text.ok()) {
      return done(Error{text.error()});
    }
    services.write_clipboard_text(std::move(text).value(), without_value(std::move(done)));
  };
  return {.name = "clipboard",
          .commands = {{.name = "writeClipboardText", .run = std::move(write_text)}},
          .page_scripts = {}};
}

} // namespace mossgate::commands
