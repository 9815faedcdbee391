/*
 * Filters a WebKit context menu just before it is shown. Each item is translated into an entry the
 * policy understands, the policy answers with one keep flag per entry, and rejected items are
 * removed from the menu in place. No state outlives one signal, so every menu is judged afresh.
 */
#include "platform/gtk/context_menu_guard.hpp"

#include "app/context_menu_policy.hpp"

#include <vector>

namespace mossgate::platform::gtk {
namespace {

// Separators are tested first because a stock action does not identify them. Stock actions without
// a case, and custom items, become `other`, which leaves their fate to the policy.
app::MenuEntry entry_of(WebKitContextMenuItem* item) {
  if (webkit_context_menu_item_is_separator(item) != FALSE) {
    return app::MenuEntry::separator;
  }
  switch (webkit_context_menu_item_get_stock_action(item)) {
  case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    return app::MenuEntry::cut;
  case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    return app::MenuEntry::copy;
  case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    return app::MenuEntry::paste;
  case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    return app::MenuEntry::paste_as_plain_text;
  case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    return app::MenuEntry::delete_selection;
  case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    return app::MenuEntry::select_all;
  case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    return app::MenuEntry::input_methods;
  case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    return app::MenuEntry::insert_emoji;
  case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    return app::MenuEntry::spelling_guess;
  case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    return app::MenuEntry::unicode_controls;
  default:
    return app::MenuEntry::other;
  }
}

gboolean on_context_menu(WebKitWebView* /*view*/, WebKitContextMenu* menu, GdkEvent* /*event*/,
                         WebKitHitTestResult* /*hit*/, gpointer /*data*/) {
  // Both vectors grow in step, so one index links an item, its entry and its flag. Removal waits
  // for a second loop because it would change the list being walked. With flags true, false, true,
  // only `items[1]` goes and the menu still shows.
  std::vector<WebKitContextMenuItem*> items;
  std::vector<app::MenuEntry> entries;
  for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    items.push_back(item);
    entries.push_back(entry_of(item));
  }
  const std::vector<bool> kept = app::kept_menu_entries(entries);
  bool any = false;
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (kept[index]) {
      any = true;
    } else {
      webkit_context_menu_remove(menu, items[index]);
    }
  }
  // TRUE keeps WebKit from showing the menu at all.
  return any ? FALSE : TRUE;
}

} // namespace

void guard_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

} // namespace mossgate::platform::gtk
