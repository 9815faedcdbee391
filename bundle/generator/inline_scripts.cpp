/*
 * Finds the inline scripts of an HTML text and hashes script bodies for a content security policy.
 * Searching is done on a lowercase copy, while the results are cut from the original text, whose
 * exact bytes the hash must cover.
 */
#include "bundle/generator/inline_scripts.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <glib.h>
#include <memory>

namespace mossgate::bundle {
namespace {

// Works byte by byte and keeps the length, so an offset found in the copy is valid in the
// original.
std::string lower(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

bool has_src_attribute(std::string_view tag) {
  const std::string attributes = lower(tag);
  for (auto at = attributes.find("src"); at != std::string::npos;
       at = attributes.find("src", at + 1)) {
    // Whitespace must come before the name, which rules out "data-src"; the check after it rules
    // out longer names such as "srcset".
    const bool starts_name =
        at > 0 && std::isspace(static_cast<unsigned char>(attributes[at - 1])) != 0;
    const auto after = attributes.find_first_not_of(" \t\r\n", at + 3);
    if (starts_name && (after == std::string::npos || attributes[after] == '=' ||
                        attributes[after] == '>' || attributes[after] == '/')) {
      return true;
    }
  }
  return false;
}

} // namespace

std::vector<std::string_view> inline_scripts(std::string_view html) {
  const std::string folded = lower(html);
  std::vector<std::string_view> scripts;
  for (auto open = folded.find("<script"); open != std::string::npos;
       open = folded.find("<script", open + 1)) {
    const auto tag_end = folded.find('>', open);
    if (tag_end == std::string::npos) {
      break;
    }
    const auto close = folded.find("</script", tag_end);
    if (close == std::string::npos) {
      break;
    }
    // The slice starts right after "<script" and keeps the leading space that has_src_attribute
    // needs. The views collected point into `html`, so they are valid only as long as its text.
    if (!has_src_attribute(html.substr(open + 7, tag_end - open - 7))) {
      scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
    }
    // Resuming at the closing tag keeps a "<script" written inside a body from counting as another
    // element.
    open = close;
  }
  return scripts;
}

std::string script_hash(std::string_view script) {
  const std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(
      g_checksum_new(G_CHECKSUM_SHA256), &g_checksum_free);
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(script.data()),
                    static_cast<gssize>(script.size()));
  std::array<guint8, 32> digest{};
  // Holds the buffer's capacity going in and the digest's length coming out.
  gsize length = digest.size();
  g_checksum_get_digest(checksum.get(), digest.data(), &length);
  const std::unique_ptr<gchar, decltype(&g_free)> encoded(g_base64_encode(digest.data(), length),
                                                          &g_free);
  return "sha256-" + std::string(encoded.get());
}

} // namespace mossgate::bundle
