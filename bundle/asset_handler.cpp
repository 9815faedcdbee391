/*
 * Turns a request URI into a full response from a table of compressed assets. The URI is cut down
 * to its path, the path is looked up as an exact key with the start page as the fallback, and the
 * asset is expanded anew for each request. From there the key of the asset found, not the path
 * asked for, decides the content type and whether a policy header is added.
 */
#include "bundle/asset_handler.hpp"

#include "bundle/brotli_expand.hpp"
#include "bundle/content_security_policy.hpp"
#include "bundle/content_type.hpp"

namespace mossgate::bundle {
namespace {

constexpr std::string_view start_page = "/index.html";

} // namespace

std::string_view request_path(std::string_view uri) {
  std::string_view rest = uri.substr(0, uri.find_first_of("?#"));
  const auto scheme_end = rest.find("://");
  if (scheme_end != std::string_view::npos) {
    rest.remove_prefix(scheme_end + 3);
    const auto path_start = rest.find('/');
    rest = path_start == std::string_view::npos ? std::string_view{} : rest.substr(path_start);
  }
  return rest;
}

AssetResponse serve_asset(const AssetTable& table, std::string_view base_policy,
                          std::string_view uri) {
  const std::string_view path = request_path(uri);
  const Asset* asset = path.empty() || path == "/" ? nullptr : find_asset(table, path);
  // The UI keeps its routes in the fragment, so any other path is a page
  // typed or reloaded by hand: it gets the start page.
  if (asset == nullptr) {
    asset = find_asset(table, start_page);
  }
  // Reached only when the table lacks the start page itself.
  if (asset == nullptr) {
    return {.status = 404, .content_type = "text/plain", .headers = {}, .body = "Not found"};
  }
  auto body = brotli_expand(asset->compressed, asset->expanded_size);
  if (!body.ok()) {
    return {.status = 500, .content_type = "text/plain", .headers = {}, .body = body.error()};
  }
  AssetResponse response{.status = 200,
                         .content_type = std::string(content_type_for(asset->key)),
                         .headers = {},
                         .body = std::move(body).value()};
  if (is_html_document(asset->key)) {
    response.headers.emplace_back("Content-Security-Policy",
                                  document_policy(base_policy, script_hashes(table, asset->key)));
  }
  return response;
}

} // namespace mossgate::bundle
