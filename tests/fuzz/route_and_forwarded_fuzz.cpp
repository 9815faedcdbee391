// Request paths and X-Forwarded-For values come straight from any client. The
// route matcher must never crash and, whatever it accepts, the path must be
// the template with the captured id put back; the forwarded-address reader
// must name the peer or one of the listed addresses, never anything else.
#include "core/address_range.h"
#include "fuzz_check.h"
#include "http/forwarded_client.h"
#include "http/route_template.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using mossgate::fuzz::require;
using namespace mossgate::vault;

constexpr std::array routeTemplates = {"/api/accounts", "/api/accounts/:id",
                                       "/api/accounts/:id/code",
                                       "/api/accounts/:id/credential-requests/decision"};

void checkRoutes(std::string_view path) {
  for (const std::string_view routeTemplate : routeTemplates) {
    const auto id = matchRoute(routeTemplate, path);
    if (!id)
      continue;
    const auto at = routeTemplate.find(":id");
    std::string rebuilt(routeTemplate);
    if (at != std::string_view::npos) {
      require(!id->empty() && id->find('/') == std::string::npos, "an id is one whole segment");
      rebuilt.replace(at, 3, *id);
    } else {
      require(id->empty(), "a template without :id captures nothing");
    }
    require(rebuilt == path, "a matched path is its template with the id put back");
  }
}

void checkForwarded(std::string_view header) {
  static const TrustedProxies proxies(
      {*AddressRange::parse("127.0.0.0/8"), *AddressRange::parse("2001:db8::/32")});
  const std::string client = proxies.clientOf("127.0.0.1", {header});
  if (client == "127.0.0.1")
    return;
  require(parseIpAddress(client).has_value(), "a forwarded client is an address");
  require(header.find(client) != std::string_view::npos, "a forwarded client was in the header");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  checkRoutes(input);
  checkForwarded(input);
  return 0;
}
