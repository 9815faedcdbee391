#pragma once
#include <gio/gio.h>
#include <vector>

namespace mossgate::platform::gtk {

/// Environment variables that tune this process and the web processes it
/// starts. They are set only where the user has not set them, and they stay
/// out of the environment of the programs opened for the user: a browser
/// started from the window should run as it would from the desktop.
class OwnEnvironment {
public:
  /// Sets the variables the user has not set; called before GTK starts.
  static OwnEnvironment apply();
  /// Leaves the variables that apply() set out of what `launch` starts.
  void leave_out_of(GAppLaunchContext* launch) const;

private:
  std::vector<const char*> set_here_;
};

} // namespace mossgate::platform::gtk
