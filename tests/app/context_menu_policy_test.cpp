#include "app/context_menu_policy.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace mossgate::app {
namespace {

using enum MenuEntry;

TEST(ContextMenuPolicy, KeepsOnlyEntriesThatEditPlainText) {
  const std::pair<MenuEntry, bool> cases[] = {
      {cut, true},
      {copy, true},
      {paste, true},
      {paste_as_plain_text, true},
      {delete_selection, true},
      {select_all, true},
      {input_methods, true},
      {insert_emoji, true},
      {spelling_guess, true},
      {unicode_controls, false},
      {separator, false},
      {other, false},
  };
  for (const auto& [entry, kept] : cases) {
    const std::vector<MenuEntry> menu{entry};
    EXPECT_EQ(kept_menu_entries(menu), std::vector<bool>{kept}) << static_cast<int>(entry);
  }
}

TEST(ContextMenuPolicy, TrimsWebKitsMenusAndTheirSeparators) {
  struct Case {
    const char* what;
    std::vector<MenuEntry> menu;
    std::vector<bool> kept;
  };
  const Case cases[] = {
      {"a link: open, open in new window, download, copy link; then back, reload",
       {other, other, other, other, separator, other, other},
       {false, false, false, false, false, false, false}},
      {"an image inside a link, with the inspector",
       {other, other, separator, other, other, other, separator, other},
       {false, false, false, false, false, false, false, false}},
      {"an input field",
       {cut, copy, paste, delete_selection, separator, select_all, separator, input_methods,
        unicode_controls},
       {true, true, true, true, true, true, true, true, false}},
      {"selected text of the page, with the inspector",
       {copy, separator, other},
       {true, false, false}},
      {"a misspelt word: guesses, then the dictionary, then editing",
       {spelling_guess, spelling_guess, separator, other, other, separator, cut, copy, paste},
       {true, true, true, false, false, false, true, true, true}},
      {"separators at the edges and in a row",
       {separator, copy, separator, separator, other, separator, select_all, separator},
       {false, true, true, false, false, false, true, false}},
      {"nothing left", {unicode_controls, separator, other}, {false, false, false}},
      {"an empty menu", {}, {}},
  };
  for (const auto& [what, menu, kept] : cases) {
    EXPECT_EQ(kept_menu_entries(menu), kept) << what;
  }
}

} // namespace
} // namespace mossgate::app
