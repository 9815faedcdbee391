#include "app/permission_policy.hpp"

#include "app/app_origin.hpp"
#include "app/window_config.hpp"

namespace mossgate::app {

PermissionPolicy permission_policy(std::string_view site_host) {
  return {
      .identifier = "mossgate",
      .description = "Shared authenticator for individuals and teams",
      .window_label = std::string(main_window.label),
      .origin = std::string(app_origin),
      .grants =
          {
              // clipboard: writing text only; reading, HTML, images and clearing are not granted
              {.command = "writeClipboardText", .url_scope = std::nullopt},
              // URL opener: site links only; opening files and folders is not granted
              {.command = "openUrlInBrowser", .url_scope = commands::site_scope(site_host)},
              // files: saving text where the user chooses; reading or opening files and
              // choosing folders are not granted
              {.command = "saveTextFile", .url_scope = std::nullopt},
              // notifications: the one the host composes for a credential request;
              // notifications of the page's own text are not granted
              {.command = "notifyCredentialRequest", .url_scope = std::nullopt},
          },
  };
}

const Grant* allow(const PermissionPolicy& policy, std::string_view window_label,
                   std::string_view origin, std::string_view command) {
  if (window_label != policy.window_label || origin != policy.origin) {
    return nullptr;
  }
  for (const Grant& grant : policy.grants) {
    if (grant.command == command) {
      return &grant;
    }
  }
  return nullptr;
}

} // namespace mossgate::app
