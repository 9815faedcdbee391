/*
 * Decides which context menu entries stay: edits_text sorts the entries by kind, and
 * kept_menu_entries walks the list once, holding each separator back until a kept entry follows.
 */
#include "app/context_menu_policy.hpp"

namespace mossgate::app {
namespace {

bool edits_text(MenuEntry entry) {
  switch (entry) {
  case MenuEntry::cut:
  case MenuEntry::copy:
  case MenuEntry::paste:
  case MenuEntry::paste_as_plain_text:
  case MenuEntry::delete_selection:
  case MenuEntry::select_all:
  case MenuEntry::input_methods:
  case MenuEntry::insert_emoji:
  case MenuEntry::spelling_guess:
    return true;
  case MenuEntry::unicode_controls:
  case MenuEntry::separator:
  case MenuEntry::other:
    return false;
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new entry is not handled.
  return false;
}

} // namespace

std::vector<bool> kept_menu_entries(std::span<const MenuEntry> entries) {
  std::vector<bool> kept(entries.size(), false);
  // A separator is kept only once a kept entry follows it, and only when one
  // was kept before it.
  bool kept_before = false;
  bool separator_pending = false;
  std::size_t pending = 0;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    if (entries[index] == MenuEntry::separator) {
      // A run of separators keeps its first one: copy, separator, other, separator, paste gives
      // true, true, false, false, true.
      if (kept_before && !separator_pending) {
        separator_pending = true;
        pending = index;
      }
      continue;
    }
    if (!edits_text(entries[index])) {
      continue;
    }
    if (separator_pending) {
      kept[pending] = true;
      separator_pending = false;
    }
    kept[index] = true;
    kept_before = true;
  }
  return kept;
}

} // namespace mossgate::app
