#pragma once
#include "app/context.hpp"
#include "app/result.hpp"
#include "commands/native_component.hpp"

#include <vector>

namespace mossgate::platform {

/// The web-view application shell: collects the native components, then builds
/// the window list of a context and runs the event loop. The backend (GTK +
/// WebKitGTK here) lives behind run_shell; nothing else knows which one runs.
class ShellBuilder {
public:
  ShellBuilder& add_component(commands::NativeComponent component);

  /// Opens every window of the context and runs the event loop until the last
  /// one closes; fails when the shell cannot start (no display, no web view).
  Result<void> run(const app::AppContext& context) const;

private:
  std::vector<commands::NativeComponent> components_;
};

/// The backend's part of ShellBuilder::run.
Result<void> run_shell(const app::AppContext& context,
                       const std::vector<commands::NativeComponent>& components);

} // namespace mossgate::platform
