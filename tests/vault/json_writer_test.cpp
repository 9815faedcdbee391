/*
 * Checks the JSON text that JsonWriter appends to a string. Escaping is measured against
 * nlohmann::json, separators against a literal, and keys by parsing the output back.
 */
#include "core/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace mossgate::vault {
namespace {

// Being a template, this takes each test's lambda directly and hands it a fresh writer over an
// empty string.
std::string written(const auto& write) {
  std::string text;
  JsonWriter out(text);
  write(out);
  return text;
}

TEST(JsonWriter, WritesTextExactlyAsTheLibraryDoes) {
  // The explicit length of 10 keeps the embedded nul, as 3 + 1 + 6 bytes; from the bare literal
  // the string would end after "nul".
  const std::string cases[] = {
      "",
      "GitHub",
      "quote \" and backslash \\",
      "line\nbreak\ttab\x01\x1f",
      std::string("nul\0inside", 10),
      "é, \u20AC and \U0001F600",
      "\x7f delete",
      "invalid \xff\xfe UTF-8",
      "cut off \xe2\x82",
  };
  for (const std::string& text : cases) {
    // Here -1 means no indentation and false leaves non-ASCII text as UTF-8. The replace handler
    // turns invalid bytes into U+FFFD, where the default one would throw on the last two rows.
    const auto expected =
        nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    EXPECT_EQ(written([&](JsonWriter& out) { out.value(text); }), expected) << text;
  }
}

TEST(JsonWriter, SeparatesMembersAndElementsAtEveryDepth) {
  const std::vector<std::string> none;
  const std::vector<std::string> two{"a@example.com", "b@example.com"};
  const auto text = written([&](JsonWriter& out) {
    out.beginArray()
        .beginObject()
        .key("id")
        .value("x")
        .key("empty")
        .textArray(none)
        .key("members")
        .textArray(two)
        .key("shared")
        .value(false)
        .key("code")
        .null()
        .key("expiresAt")
        .value(std::int64_t{1'700'000'010'000})
        .endObject()
        .beginObject()
        .endObject()
        .value(true)
        .endArray();
  });
  EXPECT_EQ(text, R"([{"id":"x","empty":[],"members":["a@example.com","b@example.com"],)"
                  R"("shared":false,"code":null,"expiresAt":1700000010000},{},true])");
}

TEST(JsonWriter, EscapesKeysTakenFromData) {
  const auto text = written([](JsonWriter& out) {
    out.beginObject()
        .textKey("plain@example.com")
        .value(std::int64_t{1})
        .textKey("odd\"quote\\@example.com")
        .value(std::int64_t{2})
        .endObject();
  });
  const auto parsed = nlohmann::json::parse(text);
  // Parsed objects compare by content, so this proves that the escaped key reads back unchanged.
  // The extra parentheses keep the macro from splitting its argument at the commas.
  EXPECT_EQ(parsed, (nlohmann::json{{"plain@example.com", 1}, {"odd\"quote\\@example.com", 2}}));
}

} // namespace
} // namespace mossgate::vault
