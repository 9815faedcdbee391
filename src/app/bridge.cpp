/*
 * Takes a page's JSON message to a native command, and builds the script that sends such messages.
 * The constructor flattens the components' commands into one list; dispatch then checks token,
 * policy grant, command lookup and URL scope before it runs anything. Refusals go through the same
 * done callback that a command receives. The script has to be built from the token this Bridge
 * holds, or its messages are refused.
 */
#include "app/bridge.hpp"

#include "app/app_origin.hpp"

#include <nlohmann/json.hpp>

namespace mossgate::app {
namespace {

Error refuse_command(std::string_view command) {
  return {"The command " + std::string(command) + " is not allowed."};
}

} // namespace

Bridge::Bridge(PermissionPolicy policy, std::string token,
               const std::vector<commands::NativeComponent>& components)
    : policy_(std::move(policy)), token_(std::move(token)) {
  for (const auto& component : components) {
    commands_.insert(commands_.end(), component.commands.begin(), component.commands.end());
  }
}

const commands::NativeCommand* Bridge::find_command(std::string_view name) const {
  for (const auto& command : commands_) {
    if (command.name == name) {
      // The pointer reaches into commands_, so growing that list after construction would
      // invalidate it. With duplicate names the first one registered wins.
      return &command;
    }
  }
  return nullptr;
}

void Bridge::dispatch(const Caller& caller, std::string_view message_json,
                      platform::DesktopServices& services, commands::CommandDone done) const {
  // With exceptions turned off, bad JSON gives a discarded value that is not an object, so every
  // field below reads as null and the message ends in a refusal.
  const auto message = nlohmann::json::parse(message_json, nullptr, false);
  const auto field = [&message](const char* key) {
    return message.is_object() && message.contains(key) ? message.at(key) : nlohmann::json();
  };
  const auto command = field("command");
  const std::string name = command.is_string() ? command.get<std::string>() : "(unnamed)";

  // Messages can come from any frame or page of the view; only the injected
  // top-frame script knows the token, and the view must show our own origin.
  const auto token = field("token");
  const bool own_page = token.is_string() && token.get<std::string>() == token_;
  const Grant* grant =
      own_page ? allow(policy_, caller.window_label, origin_of(caller.page_uri), name) : nullptr;
  const commands::NativeCommand* runner = grant != nullptr ? find_command(name) : nullptr;
  // A wrong token, window, origin or command ends here with the same text, so the page cannot tell
  // which check failed.
  if (runner == nullptr) {
    return done(refuse_command(name));
  }

  const auto args = field("args").is_null() ? nlohmann::json::object() : field("args");
  if (grant->url_scope) {
    // value() throws on anything but an object, so args of another type are turned into a null url
    // and refused below.
    const auto url = args.is_object() ? args.value("url", nlohmann::json()) : nlohmann::json();
    if (!url.is_string()) {
      return done(Error{"The command " + name + " needs the text argument url."});
    }
    if (!commands::in_scope(*grant->url_scope, url.get<std::string>())) {
      return done(Error{"The URL " + url.get<std::string>() + " is not allowed to be opened."});
    }
  }
  runner->run(args, services, std::move(done));
}

// The token and the bound postMessage stay inside the closure, and the page reaches only invoke.
// Ids count up from 1, though dispatch does not read them. A failed post is rejected again with
// plain text, so callers catch a string.
std::string bridge_page_script(std::string_view token) {
  // JSON text is a valid JavaScript string literal for the token.
  return R"js((() => {
  'use strict';
  const handler = window.webkit.messageHandlers.)js" +
         std::string(bridge_handler_name) + R"js(;
  const post = handler.postMessage.bind(handler);
  const token = )js" +
         nlohmann::json(token).dump() + R"js(;
  let lastId = 0;
  // The host's refusals and failures arrive as Error objects; the page gets their text.
  const textOf = (error) => (error instanceof Error ? error.message : String(error));
  const invoke = (command, args = {}, options = undefined) => {
    void options;
    lastId += 1;
    return post({ token, id: lastId, command, args }).catch((error) =>
      Promise.reject(textOf(error)),
    );
  };
  const define = (name, value) =>
    Object.defineProperty(window, name, { value, enumerable: true, writable: false, configurable: false });
  define('isHosted', true);
  define('hostBridge', Object.freeze({ invoke }));
})();
)js";
}

} // namespace mossgate::app
