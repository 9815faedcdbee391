#include "platform/gtk/secret_clipboard.hpp"

#include <gtk/gtk.h>
#include <memory>
#include <string_view>
#include <utility>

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

/// The text targets and the password hint, as a table for GTK; free it with
/// gtk_target_table_free.
GtkTargetEntry* target_table(gint& count) {
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, text_target);
  gtk_target_list_add(list, gdk_atom_intern_static_string(password_hint), 0, password_hint_target);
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

std::string digest_of(std::string_view text) {
  const std::unique_ptr<gchar, decltype(&g_free)> hex(
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(text.data()),
                                  text.size()),
      &g_free);
  return hex.get();
}

/// A reading of the clipboard for a forget that fell due.
struct ForgetCheck {
  std::string digest;
  unsigned generation;
  const unsigned* current_generation;
};

/// Clears the clipboard if it still holds the copied text. Taking it over
/// first lets us clear it also when a clipboard manager has taken the text
/// over from us; clearing then leaves the selection without an owner.
void clear_if_unchanged(GtkClipboard* clipboard, const gchar* text, gpointer data) {
  const std::unique_ptr<ForgetCheck> check(static_cast<ForgetCheck*>(data));
  // Something of ours was copied while the clipboard was read: that copy decides.
  if (check->generation != *check->current_generation || text == nullptr ||
      digest_of(text) != check->digest) {
    return;
  }
  gtk_clipboard_set_text(clipboard, "", 0);
  gtk_clipboard_clear(clipboard);
}

} // namespace

SecretClipboard::~SecretClipboard() {
  cancel_forgetting();
}

void SecretClipboard::write(std::string text, std::optional<std::chrono::seconds> forget_after,
                            const Completion& done) {
  ++generation_;
  // This text replaces whatever an earlier forget was waiting for.
  cancel_forgetting();
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gint count = 0;
  GtkTargetEntry* targets = target_table(count);
  const std::string digest = forget_after ? digest_of(text) : std::string();
  auto owned = std::make_unique<std::string>(std::move(text));
  // gtk_clipboard_set_text would hide a failure to take the clipboard over.
  // Unlike it, this never marks the text for gtk_clipboard_store: the clipboard
  // manager is not handed a secret when the program ends, so the text goes with it.
  const gboolean taken = gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count),
                                                     provide_text, release_text, owned.get());
  gtk_target_table_free(targets, count);
  if (taken == FALSE) {
    return done(Error{"The clipboard could not be taken over from the program holding it."});
  }
  // NOLINTNEXTLINE(bugprone-unused-return-value): the clipboard frees it in release_text.
  owned.release();
  if (forget_after) {
    forget_digest_ = digest;
    forget_timer_ =
        g_timeout_add_seconds(static_cast<guint>(forget_after->count()), forget_due, this);
  }
  done({});
}

gboolean SecretClipboard::forget_due(gpointer self) {
  auto& clipboard = *static_cast<SecretClipboard*>(self);
  clipboard.forget_timer_ = 0;
  // What is there is read through the selection like any other program would,
  // so a text that another program holds now is compared too.
  auto check = std::make_unique<ForgetCheck>(
      ForgetCheck{.digest = std::exchange(clipboard.forget_digest_, {}),
                  .generation = clipboard.generation_,
                  .current_generation = &clipboard.generation_});
  gtk_clipboard_request_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), clear_if_unchanged,
                             check.release());
  return G_SOURCE_REMOVE;
}

void SecretClipboard::cancel_forgetting() {
  if (forget_timer_ != 0) {
    g_source_remove(forget_timer_);
    forget_timer_ = 0;
  }
  forget_digest_.clear();
}

} // namespace mossgate::platform::gtk
