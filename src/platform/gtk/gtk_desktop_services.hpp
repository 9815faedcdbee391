#pragma once
#include "platform/desktop_services.hpp"
#include "platform/gtk/own_environment.hpp"
#include "platform/gtk/save_chooser.hpp"

#include <gtk/gtk.h>
#include <utility>

namespace mossgate::platform::gtk {

/// The GTK clipboard, GIO's default URI handlers, GTK's save chooser and a GIO
/// worker thread for writing files.
class GtkDesktopServices final : public DesktopServices {
public:
  explicit GtkDesktopServices(OwnEnvironment own_environment)
      : own_environment_(std::move(own_environment)) {}

  /// The window that dialogs are modal over.
  void set_dialog_parent(GtkWindow* window) { save_chooser_.set_parent(window); }

  void write_clipboard_text(std::string text, Completion done) override;
  void open_uri(std::string uri, Completion done) override;
  void choose_save_path(const SaveDialog& dialog, SaveChoice chosen) override;
  void save_private_file(std::string path, std::string text, Completion done) override;

private:
  OwnEnvironment own_environment_;
  SaveChooser save_chooser_;
};

} // namespace mossgate::platform::gtk
