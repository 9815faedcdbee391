#include "platform/gtk/gtk_desktop_services.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/private_file.hpp"

#include <filesystem>
#include <gtk/gtk.h>
#include <memory>
#include <optional>
#include <string_view>

namespace mossgate::platform::gtk {
namespace {

// Target infos of what the clipboard offers.
constexpr guint text_target = 0;
constexpr guint password_hint_target = 1;

/// The mark that password managers put beside a copied password: clipboard
/// history tools that honour it (KDE's Klipper among them) keep no copy. Codes,
/// setup keys and login details are all worth keeping out of a history.
constexpr const char* password_hint = "x-kde-passwordManagerHint";
constexpr std::string_view password_hint_value = "secret";

/// The text targets, and the password hint if asked, as a table for GTK; free
/// it with gtk_target_table_free.
GtkTargetEntry* target_table(bool with_password_hint, gint& count) {
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, text_target);
  if (with_password_hint) {
    gtk_target_list_add(list, gdk_atom_intern_static_string(password_hint), 0,
                        password_hint_target);
  }
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);
  return targets;
}

void provide_text(GtkClipboard* /*clipboard*/, GtkSelectionData* selection, guint info,
                  gpointer text) {
  if (info == password_hint_target) {
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           reinterpret_cast<const guchar*>(password_hint_value.data()),
                           static_cast<gint>(password_hint_value.size()));
    return;
  }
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

/// One file to write on a worker thread; its outcome is read back on the
/// event-loop thread once the task has returned.
struct SaveJob {
  std::string path;
  std::string text;
  Completion done;
  std::optional<Result<void>> saved;
};

void save_on_worker(GTask* task, gpointer /*source*/, gpointer data, GCancellable* /*cancel*/) {
  auto& job = *static_cast<SaveJob*>(data);
  const std::filesystem::path path(job.path);
  job.saved = write_private_file(path.parent_path().string(), path.filename().string(), job.text);
  g_task_return_boolean(task, TRUE);
}

void saved(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  auto& job = *static_cast<SaveJob*>(g_task_get_task_data(G_TASK(result)));
  job.done(*job.saved);
}

} // namespace

void GtkDesktopServices::write_clipboard_text(std::string text, Completion done) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gint count = 0;
  GtkTargetEntry* targets = target_table(true, count);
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
  // stays on the clipboard after the window has closed. The text targets
  // only: a manager that honours the hint might otherwise keep nothing.
  gint stored_count = 0;
  GtkTargetEntry* stored = target_table(false, stored_count);
  gtk_clipboard_set_can_store(clipboard, stored, stored_count);
  gtk_target_table_free(stored, stored_count);
  done({});
}

void GtkDesktopServices::open_uri(std::string uri, Completion done) {
  // gtk_show_uri_on_window reports success even when nothing opens; this call
  // reports the real failure.
  const GObjectPtr<GdkAppLaunchContext> launch(
      gdk_display_get_app_launch_context(gdk_display_get_default()));
  own_environment_.leave_out_of(G_APP_LAUNCH_CONTEXT(launch.get()));
  g_app_info_launch_default_for_uri_async(uri.c_str(), G_APP_LAUNCH_CONTEXT(launch.get()), nullptr,
                                          launched,
                                          std::make_unique<Completion>(std::move(done)).release());
}

void GtkDesktopServices::choose_save_path(const SaveDialog& dialog, SaveChoice chosen) {
  save_chooser_.choose(dialog, std::move(chosen));
}

void GtkDesktopServices::save_private_file(std::string path, std::string text, Completion done) {
  // Syncing up to 16 MiB to disk would stall the window; a worker thread does it.
  auto job = std::make_unique<SaveJob>(SaveJob{
      .path = std::move(path), .text = std::move(text), .done = std::move(done), .saved = {}});
  GTask* task = g_task_new(nullptr, nullptr, saved, nullptr);
  g_task_set_task_data(task, job.release(), [](gpointer data) {
    const std::unique_ptr<SaveJob> ended(static_cast<SaveJob*>(data));
  });
  g_task_run_in_thread(task, save_on_worker);
  g_object_unref(task);
}

} // namespace mossgate::platform::gtk
