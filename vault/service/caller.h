// The person behind a request, as the token gate established it.
#pragma once

#include <cstdint>
#include <string>

namespace mossgate::vault {

struct Caller {
  std::string uid;
  std::string email; // lower-cased
  bool emailVerified = false;
  std::int64_t authTimeMs = 0; // when the token's sign-in happened (its auth_time)
  std::string token;           // kept only to delete the sign-in; never logged or stored
};

} // namespace mossgate::vault
