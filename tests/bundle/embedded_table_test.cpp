#include "bundle/asset_table.hpp"
#include "bundle/brotli_expand.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace mossgate::bundle {
namespace {

namespace fs = std::filesystem;

TEST(EmbeddedTable, HoldsEveryFileOfTheUiBuildCompressedAndSortedByKey) {
  const AssetTable& table = embedded_assets();
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(MOSSGATE_UI_DIST)) {
    if (!entry.is_regular_file())
      continue;
    ++files;
    std::string key = "/";
    key += fs::relative(entry.path(), MOSSGATE_UI_DIST).generic_string();
    const Asset* asset = find_asset(table, key);
    ASSERT_NE(asset, nullptr) << key;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const auto expanded = brotli_expand(asset->compressed, asset->expanded_size);
    ASSERT_TRUE(expanded.ok()) << key;
    EXPECT_EQ(expanded.value(), bytes.str()) << key;
  }
  EXPECT_EQ(table.assets.size(), files);
  for (std::size_t i = 1; i < table.assets.size(); ++i) {
    EXPECT_LT(table.assets[i - 1].key, table.assets[i].key);
  }
}

TEST(EmbeddedTable, StartPageHasAnEmptyHashList) {
  const AssetTable& table = embedded_assets();
  ASSERT_NE(find_asset(table, "/index.html"), nullptr);
  ASSERT_EQ(table.documents.size(), 1U);
  EXPECT_EQ(table.documents[0].key, "/index.html");
  EXPECT_TRUE(script_hashes(table, "/index.html").empty());
  EXPECT_EQ(find_asset(table, "/index"), nullptr);
  EXPECT_EQ(find_asset(table, "/INDEX.HTML"), nullptr);
}

} // namespace
} // namespace mossgate::bundle
