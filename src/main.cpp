// The desktop host: one window with a web view showing the embedded UI, and the
// native commands it offers the page. It reads no environment variable or file
// of its own and no setting from its command line; everything it needs is
// compiled in.
#include "app/command_line.hpp"
#include "app/context.hpp"
#include "commands/native_component.hpp"
#include "mossgate_version.hpp"
#include "platform/gtk/automation.hpp"
#include "platform/shell.hpp"

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

/// The exit status of an orderly stop after an unrecoverable start-up error.
constexpr int startup_failure = 101;
/// The exit status of a command line the program does not understand.
constexpr int usage_failure = 2;

int start() {
  mossgate::platform::ShellBuilder builder;
  builder.add_component(mossgate::commands::clipboard_component());
  builder.add_component(mossgate::commands::opener_component());
  builder.add_component(mossgate::commands::files_component());
  builder.add_component(mossgate::commands::notification_component());

  auto context = mossgate::app::build_context_on_large_stack();
  if (!context.ok()) {
    std::cerr << context.error() << '\n';
    return startup_failure;
  }
  const auto run = builder.run(context.value());
  if (!run.ok()) {
    std::cerr << "Could not start Mossgate: " << run.error() << '\n';
    return startup_failure;
  }
  return 0;
}

/// The exit status when the command line asks for no window (--help, --version, a mistake).
std::optional<int> answer_command_line(const std::vector<std::string>& args) {
  const auto launch = mossgate::app::read_command_line(args);
  if (!launch.ok()) {
    std::cerr << "mossgate: " << launch.error() << "\nTry mossgate --help.\n";
    return usage_failure;
  }
  switch (launch.value()) {
  case mossgate::app::Launch::Help:
    std::cout << mossgate::app::usage();
    return 0;
  case mossgate::app::Launch::Version:
    std::cout << "mossgate " << mossgate::version << '\n';
    return 0;
  case mossgate::app::Launch::Window:
    break;
  }
  return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
  try {
    // WebKitWebDriver starts mossgate-automation with arguments of its own.
    if (!mossgate::platform::gtk::automation_enabled()) {
      if (const auto answered = answer_command_line({argv + 1, argv + argc})) {
        return *answered;
      }
    }
    return start();
  } catch (const std::exception& error) {
    std::cerr << "Could not start Mossgate: " << error.what() << '\n';
    return startup_failure;
  }
}
