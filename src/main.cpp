// The desktop host: one window with a web view showing the embedded UI, and the
// native commands it offers the page. It reads no argument, environment
// variable or file of its own; everything it needs is compiled in.
#include "app/context.hpp"
#include "commands/native_component.hpp"
#include "platform/shell.hpp"

#include <exception>
#include <iostream>

namespace {

/// The exit status of an orderly stop after an unrecoverable start-up error.
constexpr int startup_failure = 101;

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

} // namespace

int main() {
  try {
    return start();
  } catch (const std::exception& error) {
    std::cerr << "Could not start Mossgate: " << error.what() << '\n';
    return startup_failure;
  }
}
