// The web view asks the host for any URI on its own origin, including ones a
// page or a person typed. The asset handler must answer every one with a file
// of the table (the start page when nothing matches), serve a file only for
// its exact path, and let neither authority nor query nor fragment change the
// answer. The table is a small one shaped like the UI build's, compressed here.
#include "bundle/asset_handler.hpp"
#include "bundle/content_type.hpp"
#include "fuzz_check.h"

#include <algorithm>
#include <array>
#include <brotli/encode.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using mossgate::bundle::Asset;
using mossgate::bundle::AssetResponse;
using mossgate::bundle::AssetTable;
using mossgate::bundle::DocumentHashes;
using mossgate::bundle::request_path;
using mossgate::bundle::serve_asset;
using mossgate::fuzz::require;

constexpr std::string_view basePolicy = "default-src 'self'; script-src 'self'; style-src 'self'";
constexpr std::string_view startKey = "/index.html";

struct File {
  std::string_view key;
  std::string_view text;
};

// Sorted by key, as the generator writes the table.
constexpr std::array<File, 7> files{{
    {"/assets/clipboard-command-DU3kZ80y.js", "export const copy=()=>1;"},
    {"/assets/dm-sans-latin-400-normal-CW0RaeGs.woff2", "wOF2 font bytes"},
    {"/assets/index-Cfumzm5H.css", "body{margin:0}"},
    {"/assets/index-DuyVk0qW.js", "import './clipboard-command-DU3kZ80y.js';"},
    {"/assets/manrope-latin-800-normal-uHUdIJgA.woff", "wOFF font bytes"},
    {"/assets/qr-decoder-9VbMGyL0.js", "export function decodeQr(){}"},
    {"/index.html", "<!doctype html><script>boot()</script><div id=app></div>"},
}};
constexpr std::array<std::string_view, 1> startHashes{"'sha256-bootHash='"};

std::vector<unsigned char> compress(std::string_view text) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                        text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                        out.data());
  out.resize(size);
  return out;
}

struct Table {
  std::vector<std::vector<unsigned char>> compressed;
  std::vector<Asset> assets;
  std::array<DocumentHashes, 1> documents{{{startKey, startHashes}}};
  AssetTable table;

  Table() {
    for (const auto& file : files)
      compressed.push_back(compress(file.text));
    for (std::size_t i = 0; i < files.size(); ++i)
      assets.push_back({files[i].key, compressed[i], files[i].text.size()});
    table = {assets, documents};
  }
};

const Table& fixture() {
  static const Table table;
  return table;
}

bool same(const AssetResponse& a, const AssetResponse& b) {
  return a.status == b.status && a.content_type == b.content_type && a.headers == b.headers &&
         a.body == b.body;
}

/** The table's file whose text the response carries; every answer must be one. */
const File* servedFile(const AssetResponse& response) {
  const auto found = std::find_if(files.begin(), files.end(),
                                  [&](const File& file) { return file.text == response.body; });
  return found == files.end() ? nullptr : &*found;
}

void checkAnswer(const AssetResponse& response) {
  require(response.status == 200, "every request gets a file while the table holds the start page");
  const File* file = servedFile(response);
  require(file != nullptr, "the body is one of the table's files");
  require(response.content_type == mossgate::bundle::content_type_for(file->key),
          "the content type is the served file's");
  const bool html = mossgate::bundle::is_html_document(file->key);
  require(response.headers.size() == (html ? 1U : 0U), "only HTML documents carry headers");
  if (html) {
    require(response.headers[0].first == "Content-Security-Policy",
            "an HTML document carries the policy");
    require(response.headers[0].second.find(startHashes[0]) != std::string::npos,
            "the policy allows the document's own scripts");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const AssetTable& table = fixture().table;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The input as a whole URI, whatever it holds.
  const std::string_view path = request_path(input);
  require(path.empty() || (path.data() >= input.data() &&
                           path.data() + path.size() <= input.data() + input.size()),
          "the request path is a part of the URI");
  require(path.find_first_of("?#") == std::string_view::npos,
          "the request path holds no query or fragment");
  checkAnswer(serve_asset(table, basePolicy, input));

  // The input as the path and the rest of a URI on the application origin, as the web view
  // sends them.
  const std::string tail = input.starts_with('/') ? std::string(input) : "/" + std::string(input);
  const std::string uri = "mossgate://localhost" + tail;
  const auto response = serve_asset(table, basePolicy, uri);
  checkAnswer(response);
  const File* file = servedFile(response);
  const std::string_view ownPath = std::string_view(tail).substr(0, tail.find_first_of("?#"));
  require(file->key == startKey || ownPath == file->key,
          "a file other than the start page is served for its exact path only");
  require(
      same(response, serve_asset(table, basePolicy, "mossgate://elsewhere.example:8080" + tail)),
      "the authority does not change the answer");
  require(same(response, serve_asset(table, basePolicy, uri + "?v=2#/accounts")),
          "a query or fragment does not change the answer");
  return 0;
}
