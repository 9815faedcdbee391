#include "commands/link_click_script.hpp"
#include "commands/native_component.hpp"
#include "commands/text_argument.hpp"

namespace mossgate::commands {

NativeComponent opener_component() {
  // "with" (a program to open the URL with) is never honoured: a page must not
  // choose which program runs; the desktop's default handler always opens it.
  CommandRunner open_url = [](const nlohmann::json& args, platform::DesktopServices& services,
                              CommandDone done) {
    auto url = text_argument(args, "openUrlInBrowser", "url");
    if (!url.ok()) {
      return done(Error{url.error()});
    }
    services.open_uri(std::move(url).value(), without_value(std::move(done)));
  };
  return {.name = "opener",
          .commands = {{.name = "openUrlInBrowser", .run = std::move(open_url)}},
          .page_scripts = {std::string(link_click_script)}};
}

} // namespace mossgate::commands
