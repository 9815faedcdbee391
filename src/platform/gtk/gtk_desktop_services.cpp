#include "platform/gtk/gtk_desktop_services.hpp"

#include "platform/gtk/gobject_ptr.hpp"

#include <gtk/gtk.h>
#include <memory>

namespace mossgate::platform::gtk {
namespace {

void provide_text(GtkClipboard* /*clipboard*/, GtkSelectionData* selection, guint /*info*/,
                  gpointer text) {
  const auto* owned = static_cast<const std::string*>(text);
  gtk_selection_data_set_text(selection, owned->data(), static_cast<gint>(owned->size()));
}

void release_text(GtkClipboard* /*clipboard*/, gpointer text) {
  const std::unique_ptr<std::string> owned(static_cast<std::string*>(text));
}

void launched(GObject* /*source*/, GAsyncResult* result, gpointer pending) {
  const std::unique_ptr<Completion> done(static_cast<Completion*>(pending));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error) == FALSE) {
    const std::string reason =
        error != nullptr ? error->message : "the browser could not be started";
    g_clear_error(&error);
    return (*done)(Error{reason});
  }
  (*done)({});
}

} // namespace

void GtkDesktopServices::write_clipboard_text(std::string text, Completion done) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, 0);
  gint count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);
  auto owned = std::make_unique<std::string>(std::move(text));
  // gtk_clipboard_set_text would hide a failure to take the clipboard over.
  const gboolean taken = gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count),
                                                     provide_text, release_text, owned.get());
  gtk_target_table_free(targets, count);
  if (taken == FALSE) {
    return done(Error{"The clipboard could not be taken over from the program holding it."});
  }
  // NOLINTNEXTLINE(bugprone-unused-return-value): the clipboard frees it in release_text.
  owned.release();
  // Hands the text to the clipboard manager when the program ends, so that it
  // stays on the clipboard after the window has closed.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  done({});
}

void GtkDesktopServices::open_uri(std::string uri, Completion done) {
  // gtk_show_uri_on_window reports success even when nothing opens; this call
  // reports the real failure.
  const GObjectPtr<GdkAppLaunchContext> launch(
      gdk_display_get_app_launch_context(gdk_display_get_default()));
  g_app_info_launch_default_for_uri_async(uri.c_str(), G_APP_LAUNCH_CONTEXT(launch.get()), nullptr,
                                          launched,
                                          std::make_unique<Completion>(std::move(done)).release());
}

} // namespace mossgate::platform::gtk
