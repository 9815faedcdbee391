/*
 * Shows one save dialog at a time and hands its outcome to a callback. choose keeps the dialog and
 * the callback as members until on_response empties both and answers with a path, an empty
 * optional or an Error. While open_ is set, another choose is refused at once and the open dialog
 * is left alone.
 */
#include "platform/gtk/save_chooser.hpp"

#include <memory>
#include <utility>

namespace mossgate::platform::gtk {

SaveChooser::~SaveChooser() {
  if (open_.get() != nullptr) {
    // The handler holds this object as a raw pointer, so it goes before the dialog does; a waiting
    // callback is dropped unanswered.
    g_signal_handlers_disconnect_by_data(open_.get(), this);
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(open_.get()));
  }
}

void SaveChooser::choose(const SaveDialog& dialog, SaveChoice chosen) {
  if (open_.get() != nullptr) {
    return chosen(Error{"A save dialog is already open."});
  }
  open_ = GObjectPtr<GtkFileChooserNative>(
      gtk_file_chooser_native_new(dialog.title.c_str(), parent_, GTK_FILE_CHOOSER_ACTION_SAVE,
                                  dialog.accept_label.c_str(), nullptr));
  auto* chooser = GTK_FILE_CHOOSER(open_.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(open_.get()), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_name(chooser, dialog.current_name.c_str());
  chosen_ = std::move(chosen);
  g_signal_connect(open_.get(), "response", G_CALLBACK(on_response), this);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(open_.get()));
}

void SaveChooser::on_response(GtkNativeDialog* native, gint response, gpointer self) {
  auto& owner = *static_cast<SaveChooser*>(self);
  // The chooser is done with before the answer goes out, so the next call may open one.
  const GObjectPtr<GtkFileChooserNative> closed = std::exchange(owner.open_, {});
  // Held locally, as the callback may call choose, which assigns chosen_ anew while this one still
  // runs.
  const SaveChoice chosen = std::exchange(owner.chosen_, {});
  g_signal_handlers_disconnect_by_data(native, self);
  // Any other response, such as closing the dialog, counts as a cancel, not as an error.
  if (response != GTK_RESPONSE_ACCEPT) {
    return chosen(std::optional<std::string>());
  }
  // A local path; through the portal, one the document portal maps to the file.
  const std::unique_ptr<gchar, decltype(&g_free)> path(
      gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native)), &g_free);
  if (!path) {
    return chosen(Error{"The file could not be saved: the chosen place is not on this computer."});
  }
  chosen(std::optional<std::string>(path.get()));
}

} // namespace mossgate::platform::gtk
