#pragma once
#include "app/result.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace mossgate::platform {

/// Called once when a native operation has finished, on the event-loop thread.
using Completion = std::function<void(Result<void>)>;

/// What the save chooser shows.
struct SaveDialog {
  std::string title;
  /// The accept button's label, with "_" before its mnemonic.
  std::string accept_label;
  /// The file name proposed in the name field.
  std::string current_name;
};

/// Called once with the path the user chose, or nothing when they cancelled.
using SaveChoice = std::function<void(Result<std::optional<std::string>>)>;

/// A desktop notification: its one-line summary and a line of text beneath it,
/// both plain text.
struct Notification {
  std::string summary;
  std::string body;
};

/// How a shown notification ended: the person clicked it, or it went away unclicked.
enum class NotificationOutcome { activated, dismissed };

/// Called once when a notification has ended, or with the reason it could not be shown.
using NotificationDone = std::function<void(Result<NotificationOutcome>)>;

/// What the native commands need from the desktop; each backend implements it.
class DesktopServices {
public:
  DesktopServices() = default;
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;
  DesktopServices(DesktopServices&&) = delete;
  DesktopServices& operator=(DesktopServices&&) = delete;
  virtual ~DesktopServices() = default;

  /// Replaces the clipboard's content with Unicode text, marked as a secret
  /// for clipboard histories and never handed to a clipboard manager at exit.
  /// With `forget_after`, the text is cleared that much later if the clipboard
  /// still holds exactly it; a later write of ours cancels that.
  virtual void write_clipboard_text(std::string text,
                                    std::optional<std::chrono::seconds> forget_after,
                                    Completion done) = 0;
  /// Opens `uri` with the desktop's default handler for its scheme.
  virtual void open_uri(std::string uri, Completion done) = 0;
  /// Asks where to save in the desktop's save chooser, modal over the window,
  /// confirming before a file is replaced; one chooser at a time.
  virtual void choose_save_path(const SaveDialog& dialog, SaveChoice chosen) = 0;
  /// Replaces the file at `path` with `text`, private to the user and never
  /// half-written (write_private_file), off the event-loop thread.
  virtual void save_private_file(std::string path, std::string text, Completion done) = 0;
  /// Shows `notification` on the desktop. A click on it brings the window to
  /// the front before `done` reports activated.
  virtual void show_notification(const Notification& notification, NotificationDone done) = 0;
};

} // namespace mossgate::platform
