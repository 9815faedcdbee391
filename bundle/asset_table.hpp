#pragma once
#include <cstddef>
#include <span>
#include <string_view>

namespace mossgate::bundle {

/// One file of the UI build: its key ("/index.html") and its Brotli-compressed bytes.
struct Asset {
  std::string_view key;
  std::span<const unsigned char> compressed;
  std::size_t expanded_size;
};

/// The extra script-src hashes ('sha256-…') of one HTML document.
struct DocumentHashes {
  std::string_view key;
  std::span<const std::string_view> script_hashes;
};

/// A constant map from key to asset, sorted by key for exact-key lookup.
struct AssetTable {
  std::span<const Asset> assets;
  std::span<const DocumentHashes> documents;
};

/// The table generated from ui/dist when the program was built.
const AssetTable& embedded_assets();

/// The asset whose key equals `key`, or nullptr.
const Asset* find_asset(const AssetTable& table, std::string_view key);

/// The script hashes of the HTML document `key` (none when it has no entry).
std::span<const std::string_view> script_hashes(const AssetTable& table, std::string_view key);

} // namespace mossgate::bundle
