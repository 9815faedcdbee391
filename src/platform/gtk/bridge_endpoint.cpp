/*
 * Carries script messages from the page to the native command bridge and sends each outcome back
 * as that message's reply. connect_bridge injects the page scripts and hooks up on_message, which
 * turns a message into JSON and dispatches it with the window label and the view's current URI.
 * The reply object travels inside the completion callback, so a command may finish after the
 * signal handler has returned.
 */
#include "platform/gtk/bridge_endpoint.hpp"

#include "app/app_origin.hpp"
#include "platform/gtk/gobject_ptr.hpp"

#include <array>
#include <memory>

namespace mossgate::platform::gtk {
namespace {

/// One reply owed to the page; answered once, possibly after the signal returned.
class PendingReply {
public:
  // Takes its own references, because a command may finish after the signal's arguments have been
  // released.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(GObjectPtr<JSCContext>::share(context)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  PendingReply(PendingReply&&) = delete;
  PendingReply& operator=(PendingReply&&) = delete;
  ~PendingReply() { webkit_script_message_reply_unref(reply_); }

  void send(const commands::CommandResult& result) {
    if (!result.ok()) {
      webkit_script_message_reply_return_error_message(reply_, result.error().c_str());
      return;
    }
    const auto& value = result.value();
    // An empty optional becomes undefined, while a JSON null is a present value, dumped as "null",
    // and reaches the page as null.
    const GObjectPtr<JSCValue> reply(
        value ? jsc_value_new_from_json(context_.get(), value->dump().c_str())
              : jsc_value_new_undefined(context_.get()));
    webkit_script_message_reply_return_value(reply_, reply.get());
  }

private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
};

gboolean on_message(WebKitUserContentManager* /*manager*/, JSCValue* value,
                    WebKitScriptMessageReply* reply, gpointer data) {
  auto& endpoint = *static_cast<BridgeEndpoint*>(data);
  const std::unique_ptr<gchar, decltype(&g_free)> json(jsc_value_to_json(value, 0), &g_free);
  const gchar* uri = webkit_web_view_get_uri(endpoint.view);
  // std::function needs a copyable callable and PendingReply cannot be copied, so all copies of
  // the callback share one.
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  endpoint.bridge->dispatch(
      {.window_label = endpoint.window_label, .page_uri = uri != nullptr ? uri : ""},
      json ? json.get() : "", *endpoint.services,
      [pending](const commands::CommandResult& result) { pending->send(result); });
  // TRUE tells WebKit that the reply is taken care of, even if it is sent later.
  return TRUE;
}

} // namespace

// The signal keeps only the address of `endpoint`, which must therefore stay valid while messages
// can arrive.
void connect_bridge(WebKitUserContentManager* manager, const std::vector<std::string>& scripts,
                    BridgeEndpoint& endpoint) {
  const std::string origin_pattern = std::string(app::app_origin) + "/*";
  const std::array<const gchar*, 2> allow_list{origin_pattern.c_str(), nullptr};
  for (const auto& source : scripts) {
    WebKitUserScript* script = webkit_user_script_new(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list.data(), nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  }
  const std::string handler(app::bridge_handler_name);
  // Connect before registering, so that no message can arrive unhandled.
  const std::string signal = "script-message-with-reply-received::" + handler;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), &endpoint);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler.c_str(),
                                                                         nullptr);
}

} // namespace mossgate::platform::gtk
