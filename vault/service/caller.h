// The person behind a request, as the token gate established it.
#pragma once

#include <string>

namespace mossgate::vault {

struct Caller {
  std::string uid;
  std::string email; // lower-cased
  bool emailVerified = false;
  std::string token; // kept only to delete the sign-in; never logged or stored
};

} // namespace mossgate::vault
