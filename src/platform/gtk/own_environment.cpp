#include "platform/gtk/own_environment.hpp"

#include <array>
#include <utility>

namespace mossgate::platform::gtk {
namespace {

// The view draws in software (create_web_view in gtk_shell.cpp), and nothing
// else in the window draws with GL. Both probes below load and start the GL
// driver (Mesa and LLVM here) before the web process is even launched.
constexpr std::array<std::pair<const char*, const char*>, 2> tuning{{
    // WebKit's probe for the GPU buffer path: about 40 ms of every start.
    {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
    // GDK on X11 asks GLX about every visual of the screen to choose one GL
    // could draw to, while it opens the display: 50–90 ms of every start.
    {"GDK_GL", "disable"},
}};

} // namespace

OwnEnvironment OwnEnvironment::apply() {
  OwnEnvironment environment;
  for (const auto& [name, value] : tuning) {
    if (g_getenv(name) == nullptr) {
      g_setenv(name, value, TRUE);
      environment.set_here_.push_back(name);
    }
  }
  return environment;
}

void OwnEnvironment::leave_out_of(GAppLaunchContext* launch) const {
  for (const char* name : set_here_) {
    g_app_launch_context_unsetenv(launch, name);
  }
}

} // namespace mossgate::platform::gtk
