#pragma once
#include "platform/desktop_services.hpp"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mossgate::commands {

/// What a command's promise settles with: nothing (undefined in the page) or a
/// JSON value when it resolves, the text it rejects with otherwise.
using CommandResult = Result<std::optional<nlohmann::json>>;

/// Called once when a command has finished, on the event-loop thread.
using CommandDone = std::function<void(CommandResult)>;

/// A command that resolves with nothing.
inline CommandResult resolved() {
  return std::optional<nlohmann::json>();
}

/// A command that resolves with `value`.
inline CommandResult resolved(nlohmann::json value) {
  return std::optional<nlohmann::json>(std::move(value));
}

/// Finishes a command with the outcome of a desktop operation that has no value.
inline platform::Completion without_value(CommandDone done) {
  return [done = std::move(done)](const Result<void>& outcome) {
    done(outcome.ok() ? resolved() : CommandResult(Error{outcome.error()}));
  };
}

/// Carries out one command whose caller the bridge has already checked.
using CommandRunner = std::function<void(const nlohmann::json& args,
                                         platform::DesktopServices& services, CommandDone done)>;

struct NativeCommand {
  std::string name;
  CommandRunner run;
};

/// A native component: its commands and the page scripts it adds to the window.
struct NativeComponent {
  std::string name;
  std::vector<NativeCommand> commands;
  std::vector<std::string> page_scripts;
};

/// The clipboard writer: writeClipboardText.
NativeComponent clipboard_component();

/// The URL opener: openUrlInBrowser, and the page script that hands external
/// link clicks to it.
NativeComponent opener_component();

/// The file saver: saveTextFile, which writes text to a file the user chooses
/// in the desktop's save chooser.
NativeComponent files_component();

/// The notifier: notifyCredentialRequest, a desktop notification of a member's
/// request for an account's login details, whose click brings the window up.
NativeComponent notification_component();

} // namespace mossgate::commands
