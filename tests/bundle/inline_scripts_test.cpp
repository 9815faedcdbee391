#include "bundle/generator/inline_scripts.hpp"

#include <gtest/gtest.h>

namespace mossgate::bundle {
namespace {

TEST(InlineScripts, FindsScriptElementsWithoutSrc) {
  const struct {
    const char* html;
    std::vector<std::string_view> scripts;
  } cases[] = {
      {R"(<head><script type="module" crossorigin src="./a.js"></script></head>)", {}},
      {"<script>alert(1)</script>", {"alert(1)"}},
      {"<SCRIPT type=module>a()</SCRIPT><script src=x.js></script><script>b()</script>",
       {"a()", "b()"}},
      {R"(<script data-src="x">c()</script>)", {"c()"}},
      {"<script>unterminated", {}},
      {"<p>no scripts</p>", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(inline_scripts(c.html), c.scripts) << c.html;
}

TEST(InlineScripts, HashIsTheBase64Sha256PolicySource) {
  EXPECT_EQ(script_hash("alert(1)"), "sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI=");
}

} // namespace
} // namespace mossgate::bundle
