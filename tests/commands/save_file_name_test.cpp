#include "commands/save_file_name.hpp"

#include <gtest/gtest.h>
#include <string>

namespace mossgate::commands {
namespace {

/// `times` copies of `part` after `start`.
std::string repeat(std::string_view part, std::size_t times, std::string_view start = "") {
  std::string text(start);
  for (std::size_t i = 0; i < times; ++i) {
    text += part;
  }
  return text;
}

struct NameCase {
  std::string suggested;
  std::string proposed;
};

TEST(SaveFileName, KeepsOnlyTheLastPathPartWithoutControlsOrBrokenUtf8) {
  const std::string fallback(fallback_save_file_name);
  const NameCase cases[] = {
      {"mossgate-accounts.txt", "mossgate-accounts.txt"},
      {"Konten — Übersicht ✓.txt", "Konten — Übersicht ✓.txt"},
      {"exports/accounts.txt", "accounts.txt"},
      {"/etc/passwd", "passwd"},
      {"../../.ssh/authorized_keys", "authorized_keys"},
      {R"(..\..\Startup\run.bat)", "run.bat"},
      {"..", fallback},
      {".", fallback},
      {"backups/..", fallback},
      {"", fallback},
      {"exports/", fallback},
      {"a\nb\tc\x7f"
       "d\r.txt",
       "abcd.txt"},
      // U+0085 (NEXT LINE) is a C1 control.
      {"a\xC2\x85"
       "b.txt",
       "ab.txt"},
      {"\n\r\t", fallback},
      {".\n.", fallback},
      // An overlong "/" (C0 AF) is broken UTF-8, not a separator.
      {"a\xC0\xAF"
       "b.txt",
       "ab.txt"},
      {"a\xFF"
       "b\xED\xA0\x80"
       "c\xE2\x82.txt",
       "abc.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(save_file_name(c.suggested), c.proposed) << c.suggested;
  }
}

TEST(SaveFileName, CutsLongNamesTo255BytesAtACharacterBoundary) {
  const NameCase cases[] = {
      {repeat("a", 300), repeat("a", 255)},
      {repeat("a", 255), repeat("a", 255)},
      // Two-byte "é": 128 of them are 256 bytes, so the last one goes whole.
      {repeat("é", 128), repeat("é", 127)},
      {repeat("é", 127, "a"), repeat("é", 127, "a")},
      {repeat("€", 85, "a"), repeat("€", 84, "a")},
      {repeat("a", 253) + "😀.txt", repeat("a", 253)},
      // Dropped characters take no room.
      {repeat("\n", 10) + repeat("a", 255), repeat("a", 255)},
      {repeat("a", 255, "dir/"), repeat("a", 255)},
  };
  for (const auto& c : cases) {
    const std::string proposed = save_file_name(c.suggested);
    EXPECT_LE(proposed.size(), max_file_name_bytes);
    EXPECT_EQ(proposed, c.proposed) << c.suggested.size() << " bytes suggested";
  }
}

} // namespace
} // namespace mossgate::commands
