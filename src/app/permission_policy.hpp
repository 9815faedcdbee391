#pragma once
#include "commands/url_scope.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mossgate::app {

/// One granted command; a URL scope, when present, limits its "url" argument.
struct Grant {
  std::string command;
  std::optional<commands::UrlScope> url_scope;
};

/// The compiled-in policy: which window and origin may call which commands.
/// Anything not granted here is refused.
struct PermissionPolicy {
  std::string identifier;
  std::string description;
  std::string window_label;
  std::string origin;
  std::vector<Grant> grants;
};

/// The policy of this program: the clipboard writer, the URL opener scoped to
/// the product web site, the file saver and the credential-request notifier,
/// for the window "main" showing the application-local origin.
PermissionPolicy permission_policy(std::string_view site_host);

/// The grant of `command` for a caller, or nullptr when the policy refuses it.
const Grant* allow(const PermissionPolicy& policy, std::string_view window_label,
                   std::string_view origin, std::string_view command);

} // namespace mossgate::app
