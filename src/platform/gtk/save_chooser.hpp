#pragma once
#include "platform/desktop_services.hpp"
#include "platform/gtk/gobject_ptr.hpp"

#include <gtk/gtk.h>

namespace mossgate::platform::gtk {

/// The desktop's save chooser: GtkFileChooserNative, so the xdg desktop portal's
/// where GTK uses the portal, GTK's own dialog otherwise. One at a time.
class SaveChooser {
public:
  SaveChooser() = default;
  SaveChooser(const SaveChooser&) = delete;
  SaveChooser& operator=(const SaveChooser&) = delete;
  SaveChooser(SaveChooser&&) = delete;
  SaveChooser& operator=(SaveChooser&&) = delete;
  ~SaveChooser();

  /// The window the chooser is modal over.
  void set_parent(GtkWindow* parent) { parent_ = parent; }

  /// Shows the chooser; refuses while one is open.
  void choose(const SaveDialog& dialog, SaveChoice chosen);

private:
  static void on_response(GtkNativeDialog* native, gint response, gpointer self);

  GtkWindow* parent_ = nullptr;
  GObjectPtr<GtkFileChooserNative> open_;
  SaveChoice chosen_;
};

} // namespace mossgate::platform::gtk
