#include "commands/native_component.hpp"
#include "commands/save_file_name.hpp"
#include "commands/text_argument.hpp"

#include <filesystem>

namespace mossgate::commands {
namespace {

/// The largest text saveTextFile writes: far above any export of accounts,
/// far below what would strain the host's memory.
constexpr std::size_t max_saved_text_bytes = std::size_t{16} * 1024 * 1024;

/// Writes `text` to the path the user chose and resolves with the file's
/// name; resolves with null when the user cancelled.
platform::SaveChoice write_to_choice(platform::DesktopServices& services, std::string text,
                                     CommandDone done) {
  return [&services, text = std::move(text),
          done = std::move(done)](Result<std::optional<std::string>> chosen) mutable {
    if (!chosen.ok()) {
      return done(Error{chosen.error()});
    }
    if (!chosen.value()) {
      return done(resolved(nullptr));
    }
    std::string path = *std::move(chosen).value();
    std::string name = std::filesystem::path(path).filename().string();
    services.save_private_file(
        std::move(path), std::move(text),
        [name = std::move(name), done = std::move(done)](const Result<void>& saved) {
          done(saved.ok() ? resolved(name) : CommandResult(Error{saved.error()}));
        });
  };
}

} // namespace

NativeComponent files_component() {
  CommandRunner save_text = [](const nlohmann::json& args, platform::DesktopServices& services,
                               CommandDone done) {
    auto suggested = text_argument(args, "saveTextFile", "suggestedName");
    if (!suggested.ok()) {
      return done(Error{suggested.error()});
    }
    auto text = text_argument(args, "saveTextFile", "text");
    if (!text.ok()) {
      return done(Error{text.error()});
    }
    if (text.value().size() > max_saved_text_bytes) {
      return done(Error{"The text to save is larger than 16 MiB."});
    }
    services.choose_save_path({.title = "Save your accounts",
                               .accept_label = "_Save",
                               .current_name = save_file_name(suggested.value())},
                              write_to_choice(services, std::move(text).value(), std::move(done)));
  };
  return {.name = "files",
          .commands = {{.name = "saveTextFile", .run = std::move(save_text)}},
          .page_scripts = {}};
}

} // namespace mossgate::commands
