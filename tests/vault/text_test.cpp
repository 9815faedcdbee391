#include "core/text.h"

#include <gtest/gtest.h>

namespace mossgate::vault {
namespace {

TEST(Text, CountsUtf16CodeUnits) {
  EXPECT_EQ(utf16Length("abc"), 3U);
  EXPECT_EQ(utf16Length("é"), 1U);          // two UTF-8 bytes, one unit
  EXPECT_EQ(utf16Length("\u20AC"), 1U);     // three bytes, one unit
  EXPECT_EQ(utf16Length("\U0001F600"), 2U); // four bytes, a surrogate pair
}

TEST(Text, TrimsEveryKindOfWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trimWhiteSpace("\t\u00A0\u3000 name \u2028\uFEFF\u202F"), "name");
  EXPECT_EQ(trimWhiteSpace("a b"), "a b");
  EXPECT_EQ(trimWhiteSpace(" \u2003 "), "");
}

TEST(Text, FindsControlCharacters) {
  EXPECT_TRUE(hasControl(std::string("a\x7F", 2)));
  EXPECT_TRUE(hasControl("a\nb"));
  EXPECT_FALSE(hasControl("plain é"));
}

} // namespace
} // namespace mossgate::vault
