#include "platform/gtk/asset_scheme.hpp"

#include "app/app_origin.hpp"
#include "app/navigation_policy.hpp"
#include "platform/gtk/gobject_ptr.hpp"

#include <libsoup/soup.h>
#include <memory>

namespace mossgate::platform::gtk {
namespace {

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto& source = *static_cast<const AssetSource*>(data);
  auto response = answer_scheme_request(source, webkit_uri_scheme_request_get_uri(request));
  const auto length = static_cast<gint64>(response.body.size());
  // GLib frees the body through the callback when the web view is done with it.
  auto body = std::make_unique<std::string>(std::move(response.body));
  const char* start = body->data();
  const std::size_t size = body->size();
  GBytes* bytes = g_bytes_new_with_free_func(
      start, size,
      [](gpointer owned) {
        const std::unique_ptr<std::string> done(static_cast<std::string*>(owned));
      },
      body.release());
  const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);

  const GObjectPtr<WebKitURISchemeResponse> reply(
      webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(reply.get(), response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(reply.get(), headers); // takes the headers over
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

} // namespace

bundle::AssetResponse answer_scheme_request(const AssetSource& source, std::string_view uri) {
  // The window never goes to another host of the scheme, but a WebDriver
  // session or a page's request could still ask; only the origin the policy,
  // the bridge and the vault service name is ever answered.
  if (!app::is_app_uri(uri)) {
    return {.status = 404, .content_type = "text/plain", .headers = {}, .body = "Not found"};
  }
  return bundle::serve_asset(*source.table, source.base_policy, uri);
}

void register_asset_scheme(WebKitWebContext* context, AssetSource& source) {
  const std::string scheme(app::app_scheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer, &source, nullptr);
  // One origin for every request of the window: a secure context that may load
  // its own module scripts in CORS mode.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

} // namespace mossgate::platform::gtk
