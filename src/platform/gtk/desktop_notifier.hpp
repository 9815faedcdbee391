#pragma once
#include "platform/desktop_services.hpp"

#include <gtk/gtk.h>
#include <string>

namespace mossgate::platform::gtk {

/// Desktop notifications through the notification daemon of the session bus
/// (libnotify). A click on one presents the window, with the activation token
/// the daemon hands over so that the desktop lets it take the focus.
class DesktopNotifier {
public:
  /// `app_name` names the program in the daemon's list; `desktop_entry` is the
  /// desktop entry's name, from which daemons take the icon.
  DesktopNotifier(std::string app_name, std::string desktop_entry)
      : app_name_(std::move(app_name)), desktop_entry_(std::move(desktop_entry)) {}

  /// The window that a click brings to the front.
  void set_window(GtkWindow* window) { window_ = window; }

  void show(const Notification& notification, NotificationDone done);

private:
  std::string app_name_;
  std::string desktop_entry_;
  GtkWindow* window_ = nullptr;
};

} // namespace mossgate::platform::gtk
