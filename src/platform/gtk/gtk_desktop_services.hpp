#pragma once
#include "platform/desktop_services.hpp"
#include "platform/gtk/desktop_notifier.hpp"
#include "platform/gtk/own_environment.hpp"
#include "platform/gtk/save_chooser.hpp"
#include "platform/gtk/secret_clipboard.hpp"

#include <gtk/gtk.h>
#include <utility>

namespace mossgate::platform::gtk {

/// The GTK clipboard, GIO's default URI handlers, GTK's save chooser, a GIO
/// worker thread for writing files and the session's notification daemon.
class GtkDesktopServices final : public DesktopServices {
public:
  GtkDesktopServices(OwnEnvironment own_environment, DesktopNotifier notifier)
      : own_environment_(std::move(own_environment)), notifier_(std::move(notifier)) {}

  /// The window that dialogs are modal over and that notifications bring up.
  void set_window(GtkWindow* window) {
    save_chooser_.set_parent(window);
    notifier_.set_window(window);
  }

  void write_clipboard_text(std::string text, std::optional<std::chrono::seconds> forget_after,
                            Completion done) override;
  void open_uri(std::string uri, Completion done) override;
  void choose_save_path(const SaveDialog& dialog, SaveChoice chosen) override;
  void save_private_file(std::string path, std::string text, Completion done) override;
  void show_notification(const Notification& notification, NotificationDone done) override;

private:
  OwnEnvironment own_environment_;
  SaveChooser save_chooser_;
  SecretClipboard clipboard_;
  DesktopNotifier notifier_;
};

} // namespace mossgate::platform::gtk
