/*
 * Gathers native components in the order they are added and passes them, with the context, to
 * run_shell.
 */
#include "platform/shell.hpp"

namespace mossgate::platform {

ShellBuilder& ShellBuilder::add_component(commands::NativeComponent component) {
  components_.push_back(std::move(component));
  return *this;
}

Result<void> ShellBuilder::run(const app::AppContext& context) const {
  return run_shell(context, components_);
}

} // namespace mossgate::platform
