/*
 * Carries out desktop requests and reports their outcomes through callbacks. Clipboard, save
 * dialog and notification requests pass straight to the member objects. Opening a URI and saving a
 * file finish later, so their state moves to the heap, travels through the C callbacks as a raw
 * pointer and is freed once the outcome is delivered.
 */
#include "platform/gtk/gtk_desktop_services.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/private_file.hpp"

#include <filesystem>
#include <gtk/gtk.h>
#include <memory>
#include <optional>

namespace mossgate::platform::gtk {
namespace {

// Takes back the `Completion` that `open_uri` released, so both return paths free it.
void launched(GObject* /*source*/, GAsyncResult* result, gpointer pending) {
  const std::unique_ptr<Completion> done(static_cast<Completion*>(pending));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error) == FALSE) {
    // Copied first, since clearing the error frees its message.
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
  // Empty until the worker stores its result; `saved` dereferences it unchecked, so the worker
  // must fill it before returning the task.
  std::optional<Result<void>> saved;
};

void save_on_worker(GTask* task, gpointer /*source*/, gpointer data, GCancellable* /*cancel*/) {
  auto& job = *static_cast<SaveJob*>(data);
  const std::filesystem::path path(job.path);
  // The path is split into folder and file name: "/home/u/a.txt" gives "/home/u" and "a.txt".
  job.saved = write_private_file(path.parent_path().string(), path.filename().string(), job.text);
  // TRUE means only that the worker ended; a failed write travels in `job.saved`.
  g_task_return_boolean(task, TRUE);
}

void saved(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  auto& job = *static_cast<SaveJob*>(g_task_get_task_data(G_TASK(result)));
  job.done(*job.saved);
}

} // namespace

void GtkDesktopServices::write_clipboard_text(std::string text,
                                              std::optional<std::chrono::seconds> forget_after,
                                              Completion done) {
  clipboard_.write(std::move(text), forget_after, done);
}

void GtkDesktopServices::open_uri(std::string uri, Completion done) {
  // gtk_show_uri_on_window reports success even when nothing opens; this call
  // reports the real failure.
  const GObjectPtr<GdkAppLaunchContext> launch(
      gdk_display_get_app_launch_context(gdk_display_get_default()));
  // Must precede the launch, or the started program would inherit the variables set for this
  // process alone.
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
  // The task owns the job from here and deletes it when its last reference goes, after `saved` has
  // used it.
  g_task_set_task_data(task, job.release(), [](gpointer data) {
    const std::unique_ptr<SaveJob> ended(static_cast<SaveJob*>(data));
  });
  g_task_run_in_thread(task, save_on_worker);
  // Drops only this function's reference; the running task holds its own until the callback is
  // done.
  g_object_unref(task);
}

void GtkDesktopServices::show_notification(const Notification& notification,
                                           NotificationDone done) {
  notifier_.show(notification, std::move(done));
}

} // namespace mossgate::platform::gtk
