#pragma once
#include "platform/desktop_services.hpp"

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace mossgate::commands {

/// Carries out one command whose caller the bridge has already checked.
using CommandRunner = std::function<void(
    const nlohmann::json& args, platform::DesktopServices& services, platform::Completion done)>;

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

} // namespace mossgate::commands
