/*
 * Finds assets by binary search and script hashes by a linear scan, so only the assets need to be
 * sorted.
 */
#include "bundle/asset_table.hpp"

#include <algorithm>

namespace mossgate::bundle {

const Asset* find_asset(const AssetTable& table, std::string_view key) {
  // The search yields the first key not less than the wanted one: with "/a" and "/c", "/b" lands
  // on "/c", hence the equality check.
  const auto found = std::ranges::lower_bound(table.assets, key, {}, &Asset::key);
  return found != table.assets.end() && found->key == key ? &*found : nullptr;
}

std::span<const std::string_view> script_hashes(const AssetTable& table, std::string_view key) {
  const auto found = std::ranges::find(table.documents, key, &DocumentHashes::key);
  return found != table.documents.end() ? found->script_hashes
                                        : std::span<const std::string_view>{};
}

} // namespace mossgate::bundle
