#pragma once
#include "app/permission_policy.hpp"
#include "commands/native_component.hpp"
#include "platform/desktop_services.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace mossgate::app {

/// Who sent a bridge message, as the platform layer sees it.
struct Caller {
  std::string_view window_label;
  /// The URI the calling web view shows now.
  std::string_view page_uri;
};

/// Routes bridge messages {token, id, command, args} from the page to the native
/// commands, after the checks in this order: the caller (window label, page
/// origin and the per-launch token), the permission policy, the URL scope.
class Bridge {
public:
  Bridge(PermissionPolicy policy, std::string token,
         const std::vector<commands::NativeComponent>& components);

  /// Checks and runs one message; `done` receives the result or the refusal text.
  void dispatch(const Caller& caller, std::string_view message_json,
                platform::DesktopServices& services, commands::CommandDone done) const;

private:
  [[nodiscard]] const commands::NativeCommand* find_command(std::string_view name) const;

  PermissionPolicy policy_;
  std::string token_;
  std::vector<commands::NativeCommand> commands_;
};

/// The script, injected into the top frame before any page script, that defines
/// the read-only globals isHosted and hostBridge and alone knows `token`.
std::string bridge_page_script(std::string_view token);

/// The name of the script message handler that carries bridge messages.
inline constexpr std::string_view bridge_handler_name = "mossgateBridge";

} // namespace mossgate::app
