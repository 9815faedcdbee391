#pragma once
#include "platform/desktop_services.hpp"

#include <chrono>
#include <glib.h>
#include <optional>
#include <string>

namespace mossgate::platform::gtk {

/// The CLIPBOARD selection as a place for codes and passwords: each text is
/// marked for clipboard histories to pass over, is never offered to a
/// clipboard manager when the program ends, and may be forgotten after a while.
class SecretClipboard {
public:
  SecretClipboard() = default;
  SecretClipboard(const SecretClipboard&) = delete;
  SecretClipboard& operator=(const SecretClipboard&) = delete;
  SecretClipboard(SecretClipboard&&) = delete;
  SecretClipboard& operator=(SecretClipboard&&) = delete;
  ~SecretClipboard();

  /// Puts `text` on the clipboard; with `forget_after`, clears it that much
  /// later if the clipboard still holds exactly this text, whoever owns it by then.
  void write(std::string text, std::optional<std::chrono::seconds> forget_after,
             const Completion& done);

private:
  static gboolean forget_due(gpointer self);
  void cancel_forgetting();

  /// The pending forget's timer, or 0.
  guint forget_timer_ = 0;
  /// A digest of the text to forget: the text itself stays only with the
  /// clipboard, which drops it as soon as another program takes over.
  std::string forget_digest_;
  /// Raised by every write, so that a late reading of an earlier forget is dropped.
  unsigned generation_ = 0;
};

} // namespace mossgate::platform::gtk
