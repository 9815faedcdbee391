// The names the service answers to. A request whose Host is another name was
// sent to some other site's name that resolves here: a page in a browser can
// rebind its own name to a loopback address and so reach a local service.
// Such requests are refused before anything else is read from them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mossgate::vault {

class HostNames {
public:
  /** `names` as HOST or HOST:PORT; compared without regard to ASCII case. */
  explicit HostNames(std::vector<std::string> names);

  /** The names of the loopback interface with `port`, as clients on this machine write them. */
  static std::vector<std::string> loopback(int port);

  [[nodiscard]] bool allows(std::string_view host) const;

private:
  std::vector<std::string> names_;
};

} // namespace mossgate::vault
