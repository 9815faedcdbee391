#pragma once
#include <span>
#include <vector>

namespace mossgate::app {

/// The entries of the web view's context menu that the host tells apart.
enum class MenuEntry {
  cut,
  copy,
  paste,
  paste_as_plain_text,
  delete_selection,
  select_all,
  /// The input-method chooser, which some scripts cannot be typed without.
  input_methods,
  insert_emoji,
  /// A replacement for a misspelt word the user typed.
  spelling_guess,
  /// Invisible direction and joiner marks (Unicode control characters).
  unicode_controls,
  separator,
  /// Anything else: links, images, media, downloads, reload, back and forward,
  /// the inspector, text styles, the spelling dictionary, custom entries.
  other,
};

/// Which of `entries` the menu keeps, one flag each, in order: the entries
/// that edit plain text, with a separator only between two kept groups. The
/// Unicode control characters are left out: invisible marks in an e-mail
/// address or a setup key only confuse. Nothing kept means no menu at all.
std::vector<bool> kept_menu_entries(std::span<const MenuEntry> entries);

} // namespace mossgate::app
