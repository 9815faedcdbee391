#include "platform/gtk/desktop_notifier.hpp"

#include "platform/gtk/gobject_ptr.hpp"

#include <libnotify/notify.h>
#include <memory>

namespace mossgate::platform::gtk {
namespace {

/// One notification on screen, kept until the daemon reports it closed: the
/// daemon's signals reach only a notification object that is still alive.
struct ShownNotification {
  GObjectPtr<NotifyNotification> notification;
  NotificationDone done;
  GtkWindow* window;
  bool settled = false;

  void settle(NotificationOutcome outcome) {
    if (!settled) {
      settled = true;
      done(outcome);
    }
  }
};

void activated(NotifyNotification* notification, char* /*action*/, gpointer data) {
  auto& shown = *static_cast<ShownNotification*>(data);
  if (shown.window != nullptr) {
    // The token, valid only during this call, is the desktop's leave to take the focus.
    if (const char* token = notify_notification_get_activation_token(notification)) {
      gtk_window_set_startup_id(shown.window, token);
    }
    gtk_window_present(shown.window);
  }
  shown.settle(NotificationOutcome::activated);
}

gboolean release(gpointer data) {
  const std::unique_ptr<ShownNotification> shown(static_cast<ShownNotification*>(data));
  return G_SOURCE_REMOVE;
}

void closed(NotifyNotification* /*notification*/, gpointer data) {
  auto* shown = static_cast<ShownNotification*>(data);
  shown->settle(NotificationOutcome::dismissed);
  // Released after the signal, which libnotify emits on the very object released.
  g_idle_add(release, shown);
}

} // namespace

void DesktopNotifier::show(const Notification& notification, NotificationDone done) {
  if (notify_is_initted() == FALSE && notify_init(app_name_.c_str()) == FALSE) {
    return done(Error{"Desktop notifications are not available."});
  }
  auto shown = std::make_unique<ShownNotification>(ShownNotification{
      .notification = GObjectPtr<NotifyNotification>(notify_notification_new(
          notification.summary.c_str(), notification.body.c_str(), desktop_entry_.c_str())),
      .done = std::move(done),
      .window = window_,
  });
  NotifyNotification* shown_notification = shown->notification.get();
  notify_notification_set_hint_string(shown_notification, "desktop-entry", desktop_entry_.c_str());
  // "default" is the action of a click on the notification itself.
  notify_notification_add_action(shown_notification, "default", "Review", activated, shown.get(),
                                 nullptr);
  g_signal_connect(shown_notification, "closed", G_CALLBACK(closed), shown.get());
  GError* error = nullptr;
  if (notify_notification_show(shown_notification, &error) == FALSE) {
    const std::string reason = error != nullptr ? error->message : "no notification daemon";
    g_clear_error(&error);
    g_signal_handlers_disconnect_by_data(shown_notification, shown.get());
    return shown->done(Error{"The notification could not be shown: " + reason});
  }
  // NOLINTNEXTLINE(bugprone-unused-return-value): released once the daemon closes it.
  shown.release();
}

} // namespace mossgate::platform::gtk
